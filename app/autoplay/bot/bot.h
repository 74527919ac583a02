// The bot: a player made of code. Each frame, before the engine runs it, the bot looks at the
// screen (`look`) and acts with its hands (`Hands`): it confirms what a screen asks to be
// confirmed, goes through the menus to the level, and in play follows the plan of the level's
// objective. It knows nothing of the game's code: what it reads is what the screen shows.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>

#include "app/autoplay/bot/plans.h"
#include "app/autoplay/eyes.h"
#include "app/autoplay/hands.h"

namespace vel {
class Engine;
}

namespace vel::autoplay {

// What the bot wants from the game as a whole, besides playing: the level to pick in the
// level selection and whether to go on after a level.
struct Wishes {
  int level = 1;        // the level to choose next
  bool goOn = true;     // press Next (or Home) after a level; false: stay on the dialog
  bool spend = true;    // spend the earnings in the shops between levels
  int maxRestarts = 3;  // restarts of a failed level before giving up (pressing Home)
};

// A bot held to what a person can do (`vellicor autoplay --human`): it sees through the player's
// eye (`PlayerEye`), acts on what it saw `reaction` seconds before, clicks the screen where it
// saw a control, and misses the heading it wants by up to `aimError` degrees either way, a new
// miss for every new aim and every `reaim` seconds, drawn from `seed`.
struct Handicap {
  double reaction = 0.25;  // unscaled seconds
  float aimError = 10;     // degrees
  double reaim = 0.8;      // game seconds
  std::uint32_t seed = 1;
};

// How the bot moves the axes to walk toward a heading: the game's steering as a player of it
// has learned it.
enum class Steering {
  TurnInPlace,     // "Horizontal" turns the animal, "Vertical" walks it forward
  CameraRelative,  // the axes point where to go on the screen, the view's yaw their north
};

class Bot {
 public:
  Bot(Engine& engine, Hands& hands);
  ~Bot();

  Wishes wishes;
  Steering steering = Steering::TurnInPlace;
  // From now on the bot plays handicapped.
  void handicap(const Handicap& h);
  // Where the bot says what it sees and does (screens, presses, aims); null: silent.
  std::ostream* trace = nullptr;

  // Looks and acts; call once before every frame.
  void tick();

  // The screen the bot last recognised and the plan it follows in play.
  const std::string& screen() const { return screen_; }
  const Plan* playing() const { return plan_; }
  const View& view() const { return *view_; }
  int restarts() const { return restarts_; }
  // True once the bot gave up on the current level (too many restarts).
  bool gaveUp() const { return gaveUp_; }
  void resetForLevel();

 private:
  friend struct Screens;
  void play();
  void steer(const Aim& aim);
  // Moves the axes toward `yaw` (degrees), walking when `walk`; `error` is `yaw` less the
  // animal's heading.
  void move(float yaw, float error, bool walk);
  // Looks, and points `view_` at what the bot acts on: this look, or the one `reaction`
  // seconds old when handicapped.
  void lookAndRemember();
  void typeInto(const SeenField& field, const char* text);
  bool pressAfterReading(const char* labelOrName);
  bool pressNow(const char* labelOrName);
  double onScreenFor() const;  // unscaled seconds since the current screen was recognised

  Engine& engine_;
  Hands& hands_;
  // What it saw, newest at `seen_[next_ - 1]`; `view_` is the one it acts on. Sixteen looks
  // reach 0.8 s back at 60 steps a second, well past a reaction time.
  static constexpr std::size_t kRemembered = 16;
  std::array<View, kRemembered> seen_;
  std::array<double, kRemembered> seenAt_{};
  std::size_t next_ = 0;
  View nothingYet_;
  const View* view_ = &seen_[0];
  // Handicapped only.
  std::unique_ptr<PlayerEye> eye_;
  Handicap handicap_;
  std::minstd_rand aimRandom_;
  float aimMiss_ = 0;
  double reaimAt_ = 0;
  std::string screen_;
  double screenSince_ = 0;
  std::uint64_t frames_ = 0;
  // Play.
  const Plan* plan_ = nullptr;
  std::string objective_;
  Visited visited_;
  Aim aim_;
  Vec3 lastAimAt_;
  double nextBite_ = 0;
  bool biting_ = false;
  double stuckSince_ = 0;
  float stuckBest_ = 1e9f;
  int restarts_ = 0;
  bool gaveUp_ = false;
  bool pickedUp_ = false;
  // The menus.
  const void* lastScene_ = nullptr;
  bool giftTried_ = false;
  bool upgraded_ = false;
  bool saidLocked_ = false;
  bool chose_ = false;
  bool named_ = false;
  bool flagged_ = false;
  bool animalTried_ = false;
  int pickedAnimal_ = 0;
  int animalsBought_ = 0;
  int skillTried_ = 0;  // 0: not yet, 1: a skill looked at, 2: done this visit
  int skillsBought_ = 0;
  int upgrades_ = 0;
  int levelsDone_ = 0;
};

}  // namespace vel::autoplay
