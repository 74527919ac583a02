// Static events, the random source, the tick clock and the text formats.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "engine/engine.h"
#include "engine/log_record.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/format.h"
#include "platform/random.h"

namespace vel {
namespace {

struct Counter {
  std::vector<int>* calls;
  int id;
  void hit() { calls->push_back(id); }
};

TEST(StaticEvent, RaisesInOrderAndRemovesTheLastEqualHandler) {
  StaticEvent e;
  std::vector<int> calls;
  Counter a{&calls, 1}, b{&calls, 2};
  auto da = Delegate::bind<&Counter::hit>(&a);
  auto db = Delegate::bind<&Counter::hit>(&b);
  e.raise();  // empty: nothing happens
  e.subscribe(da);
  e.subscribe(db);
  e.subscribe(da);
  e.raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  e.unsubscribe(da);  // the last 1 goes
  calls.clear();
  e.raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  e.unsubscribe(Delegate::bind<&Counter::hit>(&b));
  e.unsubscribe(db);  // absent now: no change
  EXPECT_EQ(e.size(), 1u);
}

// Lists share storage as they grow; each published list still stays as it was: a raise calls
// the handlers it began with, and a list left behind by a removal is not changed by a later
// subscription.
struct Subscriber {
  StaticEvent* event;
  std::vector<int>* calls;
  Counter* late;
  void hit() {
    calls->push_back(0);
    if (late != nullptr) event->subscribe(Delegate::bind<&Counter::hit>(late));
  }
};

TEST(StaticEvent, EveryListStaysAsPublishedWhileLaterOnesGrow) {
  StaticEvent e;
  std::vector<int> calls;
  std::vector<Counter> many(100);
  for (int i = 0; i < 100; ++i) {
    many[static_cast<std::size_t>(i)] = Counter{&calls, i + 1};
    e.subscribe(Delegate::bind<&Counter::hit>(&many[static_cast<std::size_t>(i)]));
  }
  e.raise();
  ASSERT_EQ(calls.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)], i + 1);

  // A handler that subscribes while the event is raised is called from the next raise on.
  Counter late{&calls, -1};
  Subscriber s{&e, &calls, &late};
  e.subscribe(Delegate::bind<&Subscriber::hit>(&s));
  calls.clear();
  e.raise();
  EXPECT_EQ(calls.size(), 101u);
  EXPECT_EQ(calls.back(), 0);
  s.late = nullptr;
  calls.clear();
  e.raise();
  EXPECT_EQ(calls.size(), 102u);
  EXPECT_EQ(calls.back(), -1);

  // Removing the last handler and subscribing another keeps the order of the rest.
  e.unsubscribe(Delegate::bind<&Counter::hit>(&late));
  e.unsubscribe(Delegate::bind<&Counter::hit>(&many[0]));
  Counter other{&calls, 500};
  e.subscribe(Delegate::bind<&Counter::hit>(&other));
  calls.clear();
  e.raise();
  ASSERT_EQ(calls.size(), 101u);
  EXPECT_EQ(calls.front(), 2);
  EXPECT_EQ(calls[98], 100);
  EXPECT_EQ(calls[99], 0);
  EXPECT_EQ(calls[100], 500);
}

// The threads start together, so their changes overlap from the first one; that contention,
// not the count, is what the test needs (each change copies the list, which under the address
// sanitizer's quarantine costs memory with the square of the count).
TEST(StaticEvent, ConcurrentSubscriptionsAreNeverLost) {
  StaticEvent e;
  constexpr int kThreads = 8, kEach = 300;
  std::vector<Counter> targets(kThreads * kEach);
  std::vector<int> sink;
  for (auto& t : targets) t.calls = &sink;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        Counter* c = &targets[static_cast<std::size_t>(t * kEach + i)];
        e.subscribe(Delegate::bind<&Counter::hit>(c));
        if (i % 2 == 1) e.unsubscribe(Delegate::bind<&Counter::hit>(c));
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(e.size(), static_cast<std::size_t>(kThreads * kEach / 2));
}

TEST(Random, StaysInsideTheHalfOpenRangeAndReachesBothEnds) {
  Engine engine(EngineConfig{});
  engine.seed(1);
  bool sawLo = false, sawTop = false;
  for (int i = 0; i < 2000; ++i) {
    int v = randomRange(100, 104);
    ASSERT_GE(v, 100);
    ASSERT_LT(v, 104);
    sawLo |= v == 100;
    sawTop |= v == 103;
  }
  EXPECT_TRUE(sawLo && sawTop);
  EXPECT_EQ(randomRange(5, 5), 5);
  EXPECT_EQ(randomRange(0, 1), 0);
  engine.seed(7);
  int first = randomRange(0, 1000000);
  engine.seed(7);
  EXPECT_EQ(randomRange(0, 1000000), first);
}

TEST(Clock, TicksCountHundredNanosecondsSinceYearOne) {
  EXPECT_EQ(ticksFromCivil(1, 1, 1, 0, 0, 0), 0u);
  EXPECT_EQ(ticksFromCivil(1, 1, 2, 0, 0, 0), 864000000000ull);
  // The Unix epoch is 621355968000000000 ticks after the start of year one.
  EXPECT_EQ(ticksFromCivil(1970, 1, 1, 0, 0, 0), 621355968000000000ull);
  Engine engine(EngineConfig{});
  engine.setWallClock(ticksFromCivil(2026, 1, 1, 12, 0, 0));
  engine.advanceWallClock(1.5);
  EXPECT_EQ(wallClockTicks(), ticksFromCivil(2026, 1, 1, 12, 0, 1) + 5000000ull);
}

TEST(Format, GeneralFormatAndTwoDigits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{100, "100"},
                        {92.5, "92.5"},
                        {1049, "1049"},
                        {99.98333f, "99.98333"},
                        {0.1f, "0.1"},
                        {-3.25, "-3.25"},
                        {0, "0"},
                        {-0.0, "0"},
                        {1234567, "1234567"},
                        {12345678, "1.234568E+07"},
                        {1.0f / 3, "0.3333333"},
                        {149.5f, "149.5"}};
  for (const auto& c : cases) EXPECT_EQ(general(c.value), c.text) << c.value;
  EXPECT_EQ(twoDigits(0), "00");
  EXPECT_EQ(twoDigits(5), "05");
  EXPECT_EQ(twoDigits(30), "30");
  EXPECT_EQ(twoDigits(123), "123");
  EXPECT_EQ(decimal(-42), "-42");
  FixedText<32> t;
  t << "Distance :" << 12.5f;
  EXPECT_EQ(t.view(), "Distance :12.5");
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

TEST(LogRecord, KeepsLinesInOrderWhateverTheirLengthAndFormatsValuesWhenRead) {
  LogRecord record(3);
  const std::string longLine(300, 'x');
  record.write("first", LogLevel::Info);
  record.writeValue("Distance :", 12.5f, LogLevel::Debug);
  record.write(longLine, LogLevel::Warning);
  EXPECT_EQ(record.lines(), (std::vector<std::string>{"first", "Distance :12.5", longLine}));
  record.writeValue("Distance :", 3.0, LogLevel::Debug);  // the oldest line goes
  EXPECT_FALSE(record.contains("first"));
  EXPECT_EQ(record.count("Distance :3"), 1u);
  EXPECT_EQ(record.count(longLine), 1u);
  EXPECT_EQ(record.total(), 4u);

  std::vector<std::string> heard;
  record.listener = [&](std::string_view line, LogLevel) { heard.emplace_back(line); };
  record.writeValue("Distance :", 99.98333f, LogLevel::Debug);
  EXPECT_EQ(heard, (std::vector<std::string>{"Distance :99.98333"}));
}

}  // namespace
}  // namespace vel
