// The profile store's costs on the game's hot paths: a read served from the cache, and the
// end-of-frame commit of one written key.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/profile/profile_stores.h"

namespace {

namespace fs = std::filesystem;

// The calling thread's processor time, in microseconds: a commit's own work, without the
// time the thread waited for the processor or the disk.
double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Switches {
  long voluntary = 0;    // the thread gave the processor up (waited for something)
  long involuntary = 0;  // the thread was taken off the processor
};
Switches threadSwitches() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return {u.ru_nvcsw, u.ru_nivcsw};
}

// A profile in a folder of its own with a hundred keys, like a played-through game; the folder
// goes when the benchmark ends.
class BenchProfile {
 public:
  BenchProfile() {
    dir_ = fs::temp_directory_path() / ("vellicor-profile-bench-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    store_ = vel::SqliteProfileStore::open(dir_ / "profile.db", error_);
    if (!store_) return;
    for (int i = 0; i < 100; ++i) store_->setInt("Key" + std::to_string(i), i);
    store_->setInt("CurrentLevel", 7);
    store_->commit();
  }
  ~BenchProfile() {
    store_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  vel::SqliteProfileStore* store() { return store_.get(); }
  const std::string& error() const { return error_; }

 private:
  fs::path dir_;
  std::unique_ptr<vel::SqliteProfileStore> store_;
  std::string error_;
};

void BM_ProfileCachedRead(benchmark::State& state) {
  BenchProfile profile;
  auto* store = profile.store();
  if (!store) {
    state.SkipWithError(profile.error().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(store->getInt("CurrentLevel", 1));
}
BENCHMARK(BM_ProfileCachedRead);

void BM_ProfileWriteAndCommitOneKey(benchmark::State& state) {
  BenchProfile profile;
  auto* store = profile.store();
  if (!store) {
    state.SkipWithError(profile.error().c_str());
    return;
  }
  std::int32_t cash = 0;
  for (auto _ : state) {
    store->setInt("Cash", ++cash);
    store->commit();
  }
}
BENCHMARK(BM_ProfileWriteAndCommitOneKey);

// A long run of frames that each write eight keys (a kill and its rewards) and commit them:
// the slowest commit is the frame hitch a player would feel. The engine checkpoints the
// profile at scene changes; the run does so every 1,000 commits, untimed. Counters, in
// microseconds: the median, 99th and 99.9th percentiles and the maximum of each commit's wall
// time and of its own processor time (user and system: the work it did, without the time the
// thread waited). A commit over 1 ms is "blocked" when its thread gave the processor up during
// it (it waited for the disk, a lock or memory), "preempted" when the thread was only taken off
// the processor (the machine was busy); the two say where a slow commit's time went.
void BM_ProfileSlowestCommit(benchmark::State& state) {
  BenchProfile profile;
  auto* store = profile.store();
  if (!store) {
    state.SkipWithError(profile.error().c_str());
    return;
  }
  const auto commits = static_cast<std::size_t>(state.range(0));
  const char* const keys[] = {"Cash",   "Diamond", "Experience",   "AnimalsKilled",
                              "Hunted", "FoxKill", "CurrentLevel", "Stamina"};
  std::vector<double> wall(commits), cpu(commits);
  std::size_t blocked = 0, preempted = 0;
  std::int32_t value = 0;
  for (auto _ : state) {
    for (std::size_t c = 0; c < commits; ++c) {
      ++value;
      for (const char* key : keys) store->setInt(key, value);
      const Switches switchesBefore = threadSwitches();
      const double cpuStart = threadMicros();
      const auto start = std::chrono::steady_clock::now();
      store->commit();
      const auto end = std::chrono::steady_clock::now();
      cpu[c] = threadMicros() - cpuStart;
      wall[c] = std::chrono::duration<double, std::micro>(end - start).count();
      if (wall[c] > 1000) {
        const Switches switchesAfter = threadSwitches();
        if (switchesAfter.voluntary > switchesBefore.voluntary)
          ++blocked;
        else if (switchesAfter.involuntary > switchesBefore.involuntary)
          ++preempted;
      }
      if (c % 1000 == 999) store->checkpoint();  // a scene change, between frames: not timed
    }
  }
  const auto over = [](const std::vector<double>& v) {
    return static_cast<double>(
        std::count_if(v.begin(), v.end(), [](double m) { return m > 1000; }));
  };
  state.counters["over_1ms"] = over(wall);
  state.counters["over_1ms_cpu"] = over(cpu);
  state.counters["over_1ms_blocked"] = static_cast<double>(blocked);
  state.counters["over_1ms_preempted"] = static_cast<double>(preempted);
  for (auto* figures : {&wall, &cpu}) {
    std::sort(figures->begin(), figures->end());
    const std::string suffix = figures == &wall ? "_us" : "_cpu_us";
    state.counters["median" + suffix] = (*figures)[commits / 2];
    state.counters["p99" + suffix] = (*figures)[commits * 99 / 100];
    state.counters["p999" + suffix] = (*figures)[commits * 999 / 1000];
    state.counters["max" + suffix] = figures->back();
  }
}
BENCHMARK(BM_ProfileSlowestCommit)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
