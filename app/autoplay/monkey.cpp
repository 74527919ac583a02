/*
 * Plays a session with seeded random actions and stops at the first broken rule. runMonkey opens
 * the session, loads the start scene and calls monkeyAround, whose loop acts, runs one frame and
 * then has Invariants::check look at the result. A bot added to the engine takes turns with the
 * monkey. When a rule breaks, the latest actions are printed along with a command that repeats the
 * run up to that step; the exit status is 0 only if no rule broke and the profile could be saved.
 */
#include "app/autoplay/monkey.h"

#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <deque>
#include <filesystem>
#include <iostream>
#include <random>

#include "app/autoplay/bot/bot.h"
#include "app/autoplay/bot_system.h"
#include "app/autoplay/eyes.h"
#include "app/autoplay/hands.h"
#include "app/cli/option_checks.h"
#include "app/commands.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"
#include "platform/scene.h"

namespace vel::autoplay {

namespace {

// The file opens as an SQLite database, holds a table and passes the integrity check.
std::string checkProfileFile(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // Opened read-only, so the check neither changes the profile nor creates a missing one.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails: the message is read from it
    // first, and it still has to be closed. Closing a null handle does nothing.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return "the profile " + file.string() + " does not open: " + why;
  }
  std::string result;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
    result = std::string("the integrity check cannot run: ") + sqlite3_errmsg(db);
  } else {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string line = t ? t : "";
      if (line != "ok") result += (result.empty() ? "" : "; ") + line;
    }
    if (!result.empty()) result = "the profile fails the integrity check: " + result;
  }
  // The statement has to go before the connection, which would otherwise refuse to close. It is
  // null when preparing failed, and finalizing null does nothing.
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

// A dialog that is not set counts as not shown.
bool shown(const GameObject* o) {
  return o != nullptr && o->activeInHierarchy();
}

// Odd texts a player might type: nothing, very long, non-ASCII, markup and quotes.
const std::array<std::string, 8> kTexts = {
    "",
    std::string(300, 'W'),
    "Tigr\xc3\xa9 \xe5\x9c\x9f \xf0\x9f\x90\xaf",
    "'; DROP TABLE profile; --",
    "%s%s%n{}{0}",
    "   ",
    "\xff\xfe broken utf-8",
    "Sultana",
};

}  // namespace

// Keeps only the first failure, which is the one nearest the cause; a `broken` text set earlier by
// the caller is kept too.
void Invariants::check(Session& session, bool profileWritten) {
  auto fail = [&](std::string what) {
    if (broken.empty()) broken = std::move(what);
  };
  if (session.errorLines() > 0) fail("an error line in the log: " + session.firstError());
  // The stored values as they are: the game's own reads may mend a bad value on the way.
  ProfileStore& store = session.engine().profileStore();
  // A key that was never stored gives its fallback, so a fresh profile is judged by the defaults.
  auto stored = [&](const keys::IntKey& k) { return store.getInt(k.name, k.fallback); };
  const int cash = stored(keys::Cash);
  const int diamonds = stored(keys::Diamond);
  if (cash < 0) fail(fmt::format("cash is {}", cash));
  if (diamonds < 0) fail(fmt::format("diamonds are {}", diamonds));
  const int total = stored(keys::totalLevels);
  if (total < 1 || total > 15) fail(fmt::format("\"totalLevels\" is {}", total));
  const int current = stored(keys::CurrentLevel);
  if (current < 1 || current > 16) fail(fmt::format("\"CurrentLevel\" is {}", current));
  if (auto* lc = scene::find<GameplayHandlerScript>()) {
    const bool pause = shown(lc->PauseDialog), complete = shown(lc->CompleteDialog),
               failed = shown(lc->FailDialog);
    // The flags add up as 0 or 1: pause and fail together make 2 and break the rule.
    if (pause + complete + failed > 1)
      fail(fmt::format("dialogs shown at once:{}{}{}", pause ? " pause" : "",
                       complete ? " complete" : "", failed ? " fail" : ""));
  }
  // The integrity check reads the whole database, so it runs only after frames that committed
  // something, and only when the session has a file.
  if (profileWritten && !session.profileFile().empty()) {
    const std::string why = checkProfileFile(session.profileFile());
    if (!why.empty()) fail(why);
  }
}

MonkeyResult monkeyAround(Session& session, std::uint32_t seed, double seconds, std::ostream& out) {
  Engine& engine = session.engine();
  MonkeyResult r;
  // One generator feeds every choice, so the seed fixes the sequence. Adding, removing or
  // reordering a roll changes what all existing seeds play.
  std::mt19937 rng(seed);
  // A number from 0 to n - 1. `n` must be above zero, which is why the callers test for empty
  // lists first.
  auto roll = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
  // From -1 to 1 in steps of 0.001: a remainder of 1500 gives 0.5.
  auto unit = [&] { return static_cast<float>(rng() % 2001) / 1000.0f - 1.0f; };
  Hands hands(engine);
  View view;
  Invariants rules;
  std::deque<std::string> recent;  // the last actions, shown with a broken rule
  auto did = [&](std::string what) {
    recent.push_back(fmt::format("step {}: {}", r.steps, std::move(what)));
    // Only the last 12 actions are kept, enough to show what led to a broken rule.
    if (recent.size() > 12) recent.pop_front();
  };

  const Scene* lastScene = engine.scene();
  const std::string start = lastScene != nullptr ? lastScene->name : scenes::Loading;
  std::uint64_t lastCommits = session.profileCommits();
  double idleSince = 0;
  // Adding 0.5 rounds to the nearest frame: 10 s at a step of 0.02 is 500 frames, even if the
  // division comes out slightly below.
  const std::uint64_t frames = static_cast<std::uint64_t>(seconds / engine.config().step + 0.5);
  std::uint64_t nextAction = 0;
  // The monkey lets the bot play now and then, so that the game reaches its deeper states
  // (dialogs at the end of a level, hand-overs, the later levels) for the monkey to poke at.
  BotSystem& player = BotSystem::addTo(engine);
  player.on = false;
  Bot& bot = player.bot;
  bot.wishes.maxRestarts = 1000000;
  bool botPlays = false;
  std::uint64_t switchAt = 0;
  const auto perSecond = static_cast<std::uint64_t>(1.0 / engine.config().step + 0.5);
  while (r.steps < frames) {
    if (r.steps >= switchAt) {
      // The bot gets two turns in five on average. As `switchAt` starts at 0, the first turn is
      // drawn on the very first step.
      botPlays = roll(5) < 2;
      player.on = botPlays;
      // A turn lasts 5 to 60 seconds of game steps.
      switchAt = r.steps + perSecond * static_cast<std::uint64_t>(5 + roll(56));
      // Both pairs of hands write to the same input state, so a stick or key still held would
      // carry over into the other's turn.
      hands.release();
      player.hands.release();
      did(botPlays ? "the bot plays" : "the monkey plays");
    }
    if (botPlays) {
      if (!bot.view().buttons.empty() || bot.view().steering) idleSince = engine.unscaledTime();
    } else if (r.steps >= nextAction) {
      // The next action comes 1 to 20 steps later.
      nextAction = r.steps + 1 + static_cast<std::uint64_t>(roll(20));
      // Looked at afresh before each action, because the frames in between may have removed the
      // controls an older view points at.
      look(engine, view);
      // Out of 100: 55 press, 7 type, 23 move the stick, 8 work the Attack key, 4 change the clock
      // and 3 let go. With no button in view, a roll under 55 goes on to typing, or to the stick
      // when there is no field either.
      const int what = roll(100);
      if (what < 55 && !view.buttons.empty()) {
        const SeenButton& b =
            view.buttons[static_cast<std::size_t>(roll(static_cast<int>(view.buttons.size())))];
        // Noted before the press, which may load another scene and take the button with it.
        did(fmt::format("press {}", b.button->object().path()));
        hands.press(*b.button);
        ++r.presses;
      } else if (what < 62 && !view.fields.empty()) {
        InputField* f =
            view.fields[static_cast<std::size_t>(roll(static_cast<int>(view.fields.size())))].field;
        const std::string& t = kTexts[static_cast<std::size_t>(roll(kTexts.size()))];
        did(fmt::format("type {} ({} bytes)", f->object().path(), t.size()));
        hands.type(*f, t);
        ++r.typed;
      } else if (what < 85) {
        const float h = unit(), v = unit();
        did(fmt::format("axes {:.2f} {:.2f}", h, v));
        hands.axis("Horizontal", h);
        hands.axis("Vertical", v);
      } else if (what < 93) {
        const bool down = roll(2) == 0;
        did(down ? "key Attack down" : "key Attack up");
        hands.key("Attack", down);
      } else if (what < 97) {
        // The device's clock set back or forth: up to two days either way.
        const double by = (unit() * 48.0) * 3600.0;
        const std::uint64_t now = engine.wallClockTicks();
        const auto delta = static_cast<std::int64_t>(by * 1e7);
        // Ticks are unsigned, at ten million a second, so going back past zero is held at 0. With
        // `now` at 100, a delta of -30 gives 70 and one of -130 gives 0.
        const std::uint64_t to =
            delta < 0 && static_cast<std::uint64_t>(-delta) > now ? 0 : now + delta;
        did(fmt::format("wall clock {:+.0f} s", by));
        engine.setWallClock(to);
        ++r.clockChanges;
      } else {
        did("hands off");
        hands.release();
      }
      // A screen with nothing to press for a long while (a placeholder, a stuck state): the
      // player closes the app and starts it again.
      if (!view.buttons.empty() || view.steering) idleSince = engine.unscaledTime();
    }
    {
      if (engine.unscaledTime() - idleSince > 30.0) {
        // Restarting the count gives the freshly loaded scene its own 30 seconds.
        idleSince = engine.unscaledTime();
        did(fmt::format("restart the app into \"{}\"", start));
        std::string error;
        if (!engine.loadSceneNow(start, error)) {
          // The loop still runs this frame; the check then keeps this text, and the run ends as
          // broken.
          rules.broken = "cannot load \"" + start + "\": " + error;
        }
      }
    }
    // While the bot has its turn, it acts inside this call, in the input phase.
    engine.frame();
    ++r.steps;
    if (engine.scene() != lastScene) {
      lastScene = engine.scene();
      ++r.sceneChanges;
    }
    const std::uint64_t commits = session.profileCommits();
    // Comes after the frame, so it judges the state that the action above led to.
    rules.check(session, commits != lastCommits);
    if (commits != lastCommits)
      r.deepestLevel =
          std::max(r.deepestLevel, engine.profileStore().getInt(keys::CurrentLevel.name, 1));
    lastCommits = commits;
    if (!rules.broken.empty()) {
      // The step was already counted, so this is at least 1, and runMonkey takes a value above 0
      // as a broken run.
      r.brokenAt = r.steps;
      r.broken = rules.broken;
      for (const std::string& line : recent) out << "  " << line << "\n";
      break;
    }
  }
  // Adds the bot's presses to the monkey's own, which were counted in the loop.
  r.presses += player.hands.presses();
  return r;
}

int runMonkey(const SessionOptions& given, const AutoplayOptions& options, std::ostream& out) {
  SessionOptions so = given;
  std::filesystem::path temp;
  if (so.profilePath.empty()) {
    // The stored file is checked as the game writes it, so the monkey plays on a real one.
    temp = std::filesystem::temp_directory_path() /
           fmt::format("vellicor-monkey-{}-{}.db", options.seed, ::getpid());
    // Clears away a file left under the same name, so that the run starts from an empty profile.
    std::filesystem::remove(temp);
    so.profilePath = temp.string();
  }
  std::string error;
  int status = 1;
  {
    auto session = Session::open(so, error);
    if (!session) {
      std::cerr << "vellicor autoplay: " << app::shortened(error) << "\n";
      return 1;
    }
    std::string loadError;
    const bool frontEnd = standInForMissingScreens(*session, 1, out);
    // Without the front end's screens the run starts directly in the game scene.
    const char* start = frontEnd ? scenes::Loading : scenes::Gameplay;
    if (!session->engine().loadSceneNow(start, loadError)) {
      out << "cannot load \"" << start << "\": " << loadError << "\n";
    } else {
      const MonkeyResult r = monkeyAround(*session, options.seed, options.seconds, out);
      out << fmt::format(
          "monkey seed {}: {} steps ({:.0f} s), {} presses, {} texts typed, {} scene changes, {} "
          "clock changes, highest stored level {}\n",
          options.seed, r.steps, r.steps * session->engine().config().step, r.presses, r.typed,
          r.sceneChanges, r.clockChanges, r.deepestLevel);
      // Saving comes first: if it fails, only that is reported and the status stays 1.
      if (!session->engine().saveProfile()) {
        std::cerr << "vellicor autoplay: " << app::savingFailedMessage(so.profilePath) << "\n";
      } else if (r.brokenAt > 0) {
        out << fmt::format("broken at step {}: {}\n", r.brokenAt, r.broken);
        // The time is the step count times the step length. Three decimals are enough for the
        // rounding in monkeyAround to reach the same count: step 137 at 1/60 s prints 2.283, which
        // gives 137 again.
        out << fmt::format("replay: vellicor autoplay --monkey --seed {} --seconds {:.3f}\n",
                           options.seed, r.brokenAt * session->engine().config().step);
      } else {
        out << "no invariant broken\n";
        status = 0;
      }
    }
  }
  // The session was closed with the block above, so the database is no longer in use. SQLite may
  // leave the two side files of its write-ahead log next to it. A profile named by the caller is
  // not touched, as `temp` is then empty.
  if (!temp.empty()) {
    std::filesystem::remove(temp);
    std::filesystem::remove(temp.string() + "-wal");
    std::filesystem::remove(temp.string() + "-shm");
  }
  return status;
}

}  // namespace vel::autoplay
