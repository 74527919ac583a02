// Static events, the random source, the tick clock and the text formats.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/engine.h"
#include "engine/log_record.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/format.h"
#include "platform/random.h"
#include "tests/support/allocation_counter.h"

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

// What a raise calls, as the ids of the counters in order.
std::vector<int> raised(const StaticEvent& e, std::vector<int>& calls) {
  calls.clear();
  e.raise();
  return calls;
}

// Removals leave the order of the rest, whichever handler goes: the first (a herd hidden in
// scene order), one in the middle, the last, or one of several equal handlers (the last goes).
TEST(StaticEvent, RemovalsKeepTheOrderOfTheRestAndTakeTheLastEqualHandler) {
  StaticEvent e;
  std::vector<int> calls;
  std::vector<Counter> c(6);
  for (int i = 0; i < 6; ++i) c[static_cast<std::size_t>(i)] = Counter{&calls, i};
  auto d = [&](int i) { return Delegate::bind<&Counter::hit>(&c[static_cast<std::size_t>(i)]); };
  for (int i : {0, 1, 2, 1, 3, 1, 4}) e.subscribe(d(i));
  e.unsubscribe(d(1));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{0, 1, 2, 1, 3, 4}));
  e.unsubscribe(d(0));
  e.unsubscribe(d(4));
  e.unsubscribe(d(5));  // never subscribed
  EXPECT_EQ(raised(e, calls), (std::vector<int>{1, 2, 1, 3}));
  e.unsubscribe(d(1));
  e.subscribe(d(5));
  e.subscribe(d(1));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{1, 2, 3, 5, 1}));
  e.unsubscribe(d(1));
  e.unsubscribe(d(1));
  e.unsubscribe(d(1));  // none left
  EXPECT_EQ(raised(e, calls), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(e.size(), 3u);
}

// Thousands of handlers hidden and shown again in scene order, through the copies that drop
// removed slots: every raise calls exactly the handlers left, in subscription order. The
// larger herd's handlers sit side by side in memory, where a large list's index keeps
// neighbours together; one of them is subscribed twice, and the later one goes first.
TEST(StaticEvent, AHerdHiddenAndShownInSceneOrderKeepsItsOrder) {
  for (const int herd : {3000, 40000}) {
    SCOPED_TRACE(herd);
    StaticEvent e;
    std::vector<int> calls;
    std::vector<Counter> c(static_cast<std::size_t>(herd));
    for (int i = 0; i < herd; ++i) c[static_cast<std::size_t>(i)] = Counter{&calls, i};
    auto d = [&](int i) { return Delegate::bind<&Counter::hit>(&c[static_cast<std::size_t>(i)]); };
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < herd; ++i) e.subscribe(d(i));
      e.subscribe(d(1));
      for (int i = 0; i < herd; i += 2) e.unsubscribe(d(i));  // every other one, from the first
      e.unsubscribe(d(1));                                    // the later of the two
      std::vector<int> odd;
      for (int i = 1; i < herd; i += 2) odd.push_back(i);
      ASSERT_EQ(raised(e, calls), odd);
      for (int i = 1; i < herd; i += 2) e.unsubscribe(d(i));
      ASSERT_EQ(e.size(), 0u);
      ASSERT_TRUE(raised(e, calls).empty());
    }
  }
}

// A raise calls the list it began with: a handler removed meanwhile is still called this time
// and not the next; one subscribed meanwhile waits for the next.
struct Remover {
  StaticEvent* event;
  std::vector<int>* calls;
  Counter* victim;
  Counter* late;
  void hit() {
    calls->push_back(-1);
    if (victim != nullptr) event->unsubscribe(Delegate::bind<&Counter::hit>(victim));
    if (late != nullptr) event->subscribe(Delegate::bind<&Counter::hit>(late));
    victim = late = nullptr;
  }
};

TEST(StaticEvent, ARaiseCallsTheListItBeganWith) {
  StaticEvent e;
  std::vector<int> calls;
  Counter after{&calls, 1}, late{&calls, 2};
  Remover r{&e, &calls, &after, &late};
  e.subscribe(Delegate::bind<&Remover::hit>(&r));
  e.subscribe(Delegate::bind<&Counter::hit>(&after));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{-1, 1}));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{-1, 2}));
}

// Once the storage has grown, showing and hiding a herd again allocates nothing.
TEST(StaticEvent, SubscribingAndUnsubscribingAllocateNothingOnceWarm) {
  StaticEvent e;
  std::vector<int> calls;
  std::vector<Counter> c(500, Counter{&calls, 0});
  auto cycle = [&] {
    for (auto& x : c) e.subscribe(Delegate::bind<&Counter::hit>(&x));
    for (auto& x : c) e.unsubscribe(Delegate::bind<&Counter::hit>(&x));
  };
  cycle();
  cycle();
  const std::uint64_t before = test_support::allocationCount();
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(test_support::allocationCount() - before, 0u);
}

// Changes made by handlers while the event is raised: each raise calls the list it began
// with, a raise from inside a handler calls the list as changed so far, and the next raise
// calls the changed list.
struct Scripted {
  std::vector<int>* calls;
  int id;
  std::function<void()> then;  // done once, at the next call
  void hit() {
    calls->push_back(id);
    if (auto f = std::move(then)) {
      then = nullptr;
      f();
    }
  }
};

TEST(StaticEvent, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
  StaticEvent e;
  std::vector<int> calls;
  std::vector<Scripted> h;
  for (int id = 1; id <= 5; ++id) h.push_back(Scripted{&calls, id, nullptr});
  auto d = [&](int id) {
    return Delegate::bind<&Scripted::hit>(&h[static_cast<std::size_t>(id - 1)]);
  };
  for (int id : {1, 2, 3, 4}) e.subscribe(d(id));

  // 2 removes a later and an earlier handler, adds a new one and itself again, then raises.
  h[1].then = [&] {
    e.unsubscribe(d(4));
    e.unsubscribe(d(1));
    e.subscribe(d(5));
    e.subscribe(d(2));
    e.raise();
  };
  EXPECT_EQ(raised(e, calls), (std::vector<int>{1, 2, 2, 3, 5, 2, 3, 4}));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{2, 3, 5, 2}));

  // Unsubscribing an equal handler during the raise takes the last one, which is still called.
  h[2].then = [&] { e.unsubscribe(d(2)); };
  EXPECT_EQ(raised(e, calls), (std::vector<int>{2, 3, 5, 2}));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{2, 3, 5}));

  // Clearing during the raise empties the list from the next raise on.
  h[0].then = nullptr;
  h[2].then = [&] { e.clear(); };
  EXPECT_EQ(raised(e, calls), (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(raised(e, calls).empty());
  EXPECT_EQ(e.size(), 0u);
  e.subscribe(d(1));
  EXPECT_EQ(raised(e, calls), (std::vector<int>{1}));
}

// A handler that moves the first handler to the end at every raise: once the event's lists
// are warm, raising with such changes allocates nothing either.
struct Hits {
  int count = 0;
  void hit() { ++count; }
};
struct Rotator {
  StaticEvent* event;
  std::vector<Hits>* targets;
  std::size_t next = 0;
  void hit() {
    const auto d = Delegate::bind<&Hits::hit>(&(*targets)[next]);
    event->unsubscribe(d);
    event->subscribe(d);
    next = (next + 1) % targets->size();
  }
};

TEST(StaticEvent, ChangesDuringRaisesAllocateNothingOnceWarm) {
  StaticEvent e;
  std::vector<Hits> targets(300);
  Rotator r{&e, &targets};
  e.subscribe(Delegate::bind<&Rotator::hit>(&r));
  for (auto& t : targets) e.subscribe(Delegate::bind<&Hits::hit>(&t));
  for (int i = 0; i < 3; ++i) e.raise();
  const std::uint64_t before = test_support::allocationCount();
  for (int i = 0; i < 20; ++i) e.raise();
  EXPECT_EQ(test_support::allocationCount() - before, 0u);
  EXPECT_EQ(e.size(), 301u);
  for (const auto& t : targets) EXPECT_EQ(t.count, 23);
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

TEST(LogRecord, ALiteralLineReadsBackAndIsHeardLikeAnyOther) {
  static constexpr LogText kLine("fight Fight ");
  LogRecord record(2);
  record.writeText(kLine.view(), LogLevel::Debug);
  record.writeValue("Distance :", 4.5, LogLevel::Debug);
  EXPECT_EQ(record.lines(), (std::vector<std::string>{"fight Fight ", "Distance :4.5"}));
  record.write("x", LogLevel::Debug);  // the literal's slot now holds text
  EXPECT_EQ(record.lines(), (std::vector<std::string>{"Distance :4.5", "x"}));

  std::vector<std::string> heard;
  record.listener = [&](std::string_view line, LogLevel) { heard.emplace_back(line); };
  record.writeText(kLine.view(), LogLevel::Debug);
  EXPECT_EQ(heard, (std::vector<std::string>{"fight Fight "}));
  EXPECT_EQ(record.count("fight Fight "), 1u);
}

// A number line and the literal after it, written in one call, are the two lines written one
// by one: stored across the ring's end, and heard one by one, in order.
TEST(LogRecord, ANumberAndALiteralInOneCallAreTwoLinesInOrder) {
  static constexpr LogText kLine("fight Fight ");
  LogRecord record(3);
  record.write("first", LogLevel::Info);
  record.writeValueThen("Distance :", 4.5, &kLine, LogLevel::Debug);
  record.writeValueThen("Distance :", 12.25f, nullptr, LogLevel::Debug);  // the number alone
  EXPECT_EQ(record.lines(),
            (std::vector<std::string>{"Distance :4.5", "fight Fight ", "Distance :12.25"}));
  record.writeValueThen("Distance :", 1, &kLine, LogLevel::Debug);  // across the ring's end
  EXPECT_EQ(record.lines(),
            (std::vector<std::string>{"Distance :12.25", "Distance :1", "fight Fight "}));
  EXPECT_EQ(record.total(), 6u);

  std::vector<std::string> heard;
  record.listener = [&](std::string_view line, LogLevel) { heard.emplace_back(line); };
  record.writeValueThen("Distance :", 2, &kLine, LogLevel::Debug);
  EXPECT_EQ(heard, (std::vector<std::string>{"Distance :2", "fight Fight "}));
  EXPECT_EQ(record.lines(),
            (std::vector<std::string>{"fight Fight ", "Distance :2", "fight Fight "}));
}

TEST(LogRecord, LinesOfEveryLengthAroundTheShortCopiesReadBackWhole) {
  LogRecord record(1);  // one slot: each line is written over the one before
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string line = text.substr(text.size() - n);
    record.write(std::string(100, '#'), LogLevel::Debug);
    record.write(line, LogLevel::Debug);
    ASSERT_EQ(record.lines().back(), line) << n;
  }
}

}  // namespace
}  // namespace vel
