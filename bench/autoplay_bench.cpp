// The bot playing the whole game, levels 1 to 15 from a fresh profile through the front end,
// as `vellicor autoplay` does: the counter "game_s_per_wall_s" is how many seconds of game time
// run per second of wall time (goal: at least 1,000).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "app/autoplay/autoplay.h"
#include "app/autoplay/session.h"

namespace {

void BM_AutoplayWholeGame(benchmark::State& state) {
  double gameSeconds = 0;
  double wallSeconds = 0;
  int completed = 0;
  for (auto _ : state) {
    vel::autoplay::SessionOptions so;
    so.scenesDir = VELLICOR_SCENES_DIR;
    so.quiet = true;
    std::string error;
    auto session = vel::autoplay::Session::open(so, error);
    if (!session) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::ostringstream out;
    const auto start = std::chrono::steady_clock::now();
    const vel::autoplay::RunResult r =
        vel::autoplay::playLevels(*session, vel::autoplay::AutoplayOptions{}, out);
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gameSeconds += r.gameSeconds;
    completed = r.completed;
  }
  state.counters["levels_completed"] = completed;
  state.counters["game_s_per_wall_s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
  state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutoplayWholeGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
