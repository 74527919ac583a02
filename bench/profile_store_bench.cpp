// The profile store's costs on the game's hot paths: a read served from the cache, and the
// end-of-frame commit of one written key.
#include <benchmark/benchmark.h>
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
// the slowest commit is the frame hitch a player would feel, so it is reported beside the
// median and the 99th and 99.9th percentiles (counters in microseconds). The engine
// checkpoints the profile at scene changes; the run does so every 1,000 commits, untimed.
// "max_cpu_us" is the slowest commit's own processor time: on a shared machine the wall-clock
// maximum also holds the times the thread was not running.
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
  std::vector<double> micros(commits);
  double maxCpu = 0;
  std::int32_t value = 0;
  for (auto _ : state) {
    for (std::size_t c = 0; c < commits; ++c) {
      ++value;
      for (const char* key : keys) store->setInt(key, value);
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = threadMicros();
      store->commit();
      maxCpu = std::max(maxCpu, threadMicros() - cpuStart);
      micros[c] =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count();
      if (c % 1000 == 999) store->checkpoint();  // a scene change, between frames: not timed
    }
  }
  state.counters["over_1ms"] = static_cast<double>(
      std::count_if(micros.begin(), micros.end(), [](double m) { return m > 1000; }));
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[commits / 2];
  state.counters["p99_us"] = micros[commits * 99 / 100];
  state.counters["p999_us"] = micros[commits * 999 / 1000];
  state.counters["max_us"] = micros.back();
  state.counters["max_cpu_us"] = maxCpu;
}
BENCHMARK(BM_ProfileSlowestCommit)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
