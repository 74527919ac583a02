#include "app/autoplay/bot/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "engine/engine.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"

namespace vel::autoplay {

namespace {

// How long the bot looks at a screen before pressing its control, in game seconds.
constexpr double kReadingTime = 0.5;
// The bot looks and decides every few frames, as a player's reactions go; it holds the axes
// in between.
constexpr std::uint64_t kLookEvery = 3;
// Degrees of heading error at which the turn axis is full; by eye, with a late view of the
// animal's heading, a gentler hand keeps it from swinging past.
constexpr float kFullTurn = 12.0f;
constexpr float kFullTurnByEye = 40.0f;
// The push on the stick that turns the animal where it stands (steering relative to the view).
constexpr float kTurningPush = 0.15f;
// The handicapped bot holds Sprint while its prey is further than this (times its size).
constexpr float kSprintFrom = 6.0f;
// How long the complete dialog may go without a Next control before Home is pressed.
constexpr double kNoNextAfter = 4.0;
// The bot buys an upgrade when the menu shows at least this much cash.
constexpr long kSpendFrom = 200;
// What the shops ask, as their price texts say: animals 3 to 5 in cash, skill s in diamonds.
constexpr std::array<long, 3> kAnimalPrices = {1000, 2500, 5000};
constexpr long kSkillPrice = 50;
constexpr const char* kName = "Vellicor Bot";
// Seconds on a screen after which a control the bot waits for is taken as not coming.
constexpr double kGiveUpAfter = 2.0;
constexpr double kBitePeriod = 0.35;
// Below this share of its health the bot keeps `kKeepAway` units from hunters that are not
// its prey.
constexpr float kLowHealth = 0.3f;
constexpr float kKeepAway = 6.0f;
// Seconds without getting closer to an aim before the bot gives that place up.
constexpr double kStuckTime = 6.0;

float yawOf(Vec3 v) {
  return std::atan2(v.x, v.z) * 57.2957795f;
}

float wrapDegrees(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}

// The health bar's text "now / full" as a fraction, or -1 when it is not on screen.
float healthShown(const View& v) {
  const std::string_view t = v.text("HealthText");
  const auto slash = t.find('/');
  if (slash == std::string_view::npos) return -1;
  const float now = std::strtof(std::string(t.substr(0, slash)).c_str(), nullptr);
  const float full = std::strtof(std::string(t.substr(slash + 1)).c_str(), nullptr);
  return full > 0 ? now / full : -1;
}

}  // namespace

// The screens the bot tells apart, each with what a player does there. The first row whose
// test holds is the screen; rows for the menus come before play, dialogs before both.
struct Screens {
  using Test = bool (*)(const View&);
  using Act = void (*)(Bot&);
  struct Row {
    const char* name;
    Test test;
    Act act;
  };

  // A loading cover lies over everything: nothing to do but wait.
  static bool loadingShown(const View& v) { return v.showsText("Loading..."); }
  static void wait(Bot&) {}
  static bool completeShown(const View& v) { return v.showsText("Level Complete"); }
  static bool failShown(const View& v) { return v.showsText("Level Failed"); }
  static bool pauseShown(const View& v) { return v.showsText("Paused") && v.button("Resume"); }
  // A balance on screen (the first visible text of that name), or -1.
  static long numberShown(const View& v, std::string_view name) {
    const std::string_view t = v.text(name);
    long n = 0;
    bool any = false;
    for (char c : t)
      if (c >= '0' && c <= '9') {
        n = n * 10 + (c - '0');
        any = true;
      }
    return any ? n : -1;
  }
  static bool tutorialShown(const View& v) {
    return v.button("Skip tutorial") != nullptr && v.button("OkButton") != nullptr;
  }
  static bool giftShown(const View& v) { return v.showsText("Gift Chest"); }
  static bool upgradesShown(const View& v) {
    return v.showsText("Upgrades") && v.button("HealthButton") != nullptr;
  }
  static bool levelsShown(const View& v) { return v.showsText("Choose your hunt"); }
  static bool namePanelShown(const View& v) { return v.showsText("Your name and flag"); }
  static bool buyDialogShown(const View& v) {
    // It asks "Buy <name> for <price> cash?".
    return v.text("Question").starts_with("Buy ") && v.button("YesButton") != nullptr;
  }
  static bool noCashShown(const View& v) {
    return v.showsText("Not enough cash") && v.button("OkButton") != nullptr;
  }
  static bool skillShopShown(const View& v) {
    return v.showsText("Skills") && v.button("Skill1") != nullptr &&
           v.button("Upgrades") == nullptr;
  }
  static bool animalShopShown(const View& v) { return v.showsText("Choose your animal"); }
  static bool menuShown(const View& v) { return v.button("PlayButton") != nullptr; }
  static bool briefingShown(const View& v) {
    return v.showsText("Objective") && v.button("OkButton") != nullptr;
  }
  static bool openingShown(const View& v) { return v.button("SkipButton") != nullptr; }
  static bool inPlay(const View& v) { return v.steering; }

  static void complete(Bot& b) {
    b.hands_.release();
    b.resetForLevel();
    b.restarts_ = 0;
    if (!b.wishes.goOn) return;
    // Next shows a moment after the dialog; without it (the last level) Home leads on. Every
    // other level the bot goes home instead, to spend its earnings in the menu.
    if ((!b.wishes.spend || b.levelsDone_ % 2 == 0) && b.pressAfterReading("NextButton")) {
      ++b.levelsDone_;
      return;
    }
    if (b.wishes.spend && b.levelsDone_ % 2 == 1 && b.pressAfterReading("HomeButton")) {
      ++b.levelsDone_;
      return;
    }
    if (b.engine_.unscaledTime() - b.screenSince_ > kNoNextAfter &&
        b.pressAfterReading("HomeButton"))
      ++b.levelsDone_;
  }
  static void fail(Bot& b) {
    b.hands_.release();
    b.resetForLevel();
    if (b.restarts_ >= b.wishes.maxRestarts) {
      b.gaveUp_ = true;
      return;
    }
    if (b.pressAfterReading("RestartButton")) ++b.restarts_;
  }
  static void pause(Bot& b) { b.pressAfterReading("ResumeButton"); }
  static void briefing(Bot& b) {
    b.objective_ = std::string(b.view_->text("ObjectiveText"));
    b.plan_ = &planFor(b.objective_);
    b.pressAfterReading("OkButton");
  }
  static void opening(Bot& b) { b.pressAfterReading("SkipButton"); }
  // The prompts are read and confirmed one by one, not skipped.
  static void tutorial(Bot& b) { b.pressAfterReading("OkButton"); }
  static void gift(Bot& b) {
    if (!b.pressAfterReading("OpenButton")) b.pressAfterReading("CloseButton");
  }
  static void upgrades(Bot& b) {
    // One upgrade per visit, a different attribute each time, then back to the menu.
    static constexpr std::array<const char*, 3> kUpgrades = {"HealthButton", "AttackButton",
                                                             "DefenceButton"};
    if (!b.upgraded_ && b.pressAfterReading(kUpgrades[b.upgrades_ % kUpgrades.size()])) {
      b.upgraded_ = true;
      ++b.upgrades_;
      return;
    }
    b.pressAfterReading("BackButton");
  }
  static void levels(Bot& b) {
    if (b.chose_) return;  // the level loads in a moment
    const std::string label = "Level " + std::to_string(b.wishes.level);
    if (b.pressAfterReading(label.c_str())) {
      b.chose_ = true;
    } else if (b.trace && !b.saidLocked_ &&
               b.engine_.unscaledTime() - b.screenSince_ > 2 * kReadingTime) {
      *b.trace << "  level " << b.wishes.level << " cannot be chosen (locked?)\n";
      b.saidLocked_ = true;
    }
  }
  // The first visit's name panel is put off (a name would skip the first run's tutorial);
  // after the first level the bot opens it from the profile control and fills it in.
  static void namePanel(Bot& b) {
    if (b.levelsDone_ == 0 || b.named_) {
      b.pressAfterReading("LaterButton");
      return;
    }
    if (!b.view_->fields.empty() && b.view_->fields.front().empty) {
      b.typeInto(b.view_->fields.front(), kName);
      return;
    }
    if (!b.flagged_ && b.pressAfterReading("Flag2")) {
      b.flagged_ = true;
      return;
    }
    if (b.pressAfterReading("OkButton")) b.named_ = true;
  }
  static void buyDialog(Bot& b) { b.pressAfterReading("YesButton"); }
  static void noCash(Bot& b) {
    b.animalTried_ = true;
    b.pressAfterReading("OkButton");
  }
  // The skill shop: look at the next locked skill, buy it when the diamonds allow, go back.
  static void skillShop(Bot& b) {
    const int next = b.skillsBought_ + 1;
    if (next > 4 || b.skillTried_ >= 2) {
      b.pressAfterReading("BackButton");
      return;
    }
    if (b.skillTried_ == 0) {
      if (b.pressAfterReading(("Skill" + std::to_string(next)).c_str())) b.skillTried_ = 1;
      return;
    }
    if (numberShown(*b.view_, "DiamondText") < kSkillPrice * next) {
      b.skillTried_ = 2;
    } else if (b.pressAfterReading("BuySkillButton")) {
      ++b.skillsBought_;
      b.skillTried_ = 2;
    } else if (b.onScreenFor() > kGiveUpAfter) {
      b.skillTried_ = 2;  // no Buy control: the skill is open already
      ++b.skillsBought_;
    }
  }
  // The animal shop: the next animal when the cash allows one, the skill shop when the
  // diamonds allow a skill, then Select (on an animal that is owned) into the level selection.
  static void animalShop(Bot& b) {
    const long cash = numberShown(*b.view_, "CashText");
    const int next = 3 + b.animalsBought_;  // animals 1 and 2 are everyone's
    if (b.wishes.spend && !b.animalTried_ && next <= 5 && cash >= kAnimalPrices[next - 3]) {
      if (b.pickedAnimal_ != next) {
        if (b.pressAfterReading(("Animal" + std::to_string(next)).c_str())) b.pickedAnimal_ = next;
        return;
      }
      if (b.pressAfterReading("BuyButton")) {
        ++b.animalsBought_;
        b.animalTried_ = true;
      } else if (b.onScreenFor() > kGiveUpAfter) {
        b.animalTried_ = true;  // no Buy control for it: owned already, or not for sale
      }
      return;
    }
    if (b.wishes.spend && b.skillTried_ == 0 && b.skillsBought_ < 4 &&
        numberShown(*b.view_, "DiamondText") >= kSkillPrice * (b.skillsBought_ + 1) &&
        b.pressAfterReading("SkillsButton"))
      return;
    if (b.pressAfterReading("SelectButton")) return;
    // The animal on show is not owned: go back to the first.
    b.pressAfterReading("Animal1");
  }
  static void menu(Bot& b) {
    // The gift chest when it is ready, an upgrade when there are earnings, then Play.
    if (!b.giftTried_ && b.view_->text("ChestTimer") == "Ready") {
      b.giftTried_ = true;
      if (b.pressAfterReading("GiftButton")) return;
    }
    if (b.levelsDone_ > 0 && !b.named_ && b.pressAfterReading("ProfileButton")) return;
    if (b.wishes.spend && !b.upgraded_ && numberShown(*b.view_, "CashText") >= kSpendFrom &&
        b.pressAfterReading("UpgradesButton"))
      return;
    b.pressAfterReading("PlayButton");
  }
  static void play(Bot& b) { b.play(); }

  static constexpr Row kRows[] = {
      {"loading", loadingShown, wait},
      {"complete dialog", completeShown, complete},
      {"fail dialog", failShown, fail},
      {"pause dialog", pauseShown, pause},
      {"tutorial prompts", tutorialShown, tutorial},
      {"gift chest", giftShown, gift},
      {"upgrades", upgradesShown, upgrades},
      {"level selection", levelsShown, levels},
      {"name panel", namePanelShown, namePanel},
      {"buy dialog", buyDialogShown, buyDialog},
      {"not enough cash", noCashShown, noCash},
      {"skill shop", skillShopShown, skillShop},
      {"animal shop", animalShopShown, animalShop},
      {"main menu", menuShown, menu},
      {"briefing", briefingShown, briefing},
      {"opening text", openingShown, opening},
      {"play", inPlay, play},
  };
};

Bot::Bot(Engine& engine, Hands& hands) : engine_(engine), hands_(hands) {
  seenAt_.fill(-1);
}

Bot::~Bot() = default;

void Bot::handicap(const Handicap& h) {
  handicap_ = h;
  eye_ = std::make_unique<PlayerEye>(engine_);
  aimRandom_.seed(h.seed);
}

void Bot::lookAndRemember() {
  if (eye_ == nullptr) {
    look(engine_, seen_[0]);
    view_ = &seen_[0];
    return;
  }
  const double now = engine_.unscaledTime();
  eye_->look(seen_[next_]);
  seenAt_[next_] = now;
  next_ = (next_ + 1) % kRemembered;
  // The newest view that is old enough: what the bot saw `reaction` seconds ago.
  view_ = &nothingYet_;
  double newest = -1;
  for (std::size_t i = 0; i < kRemembered; ++i)
    if (seenAt_[i] >= 0 && seenAt_[i] > newest && now - seenAt_[i] >= handicap_.reaction - 1e-6) {
      newest = seenAt_[i];
      view_ = &seen_[i];
    }
}

void Bot::typeInto(const SeenField& field, const char* text) {
  if (eye_ != nullptr)
    hands_.typeAt(field.x, field.y, text);
  else
    hands_.type(*field.field, text);
}

void Bot::resetForLevel() {
  visited_ = {};
  aim_ = {};
  pickedUp_ = false;
  stuckBest_ = 1e9f;
}

double Bot::onScreenFor() const {
  return engine_.unscaledTime() - screenSince_;
}

bool Bot::pressNow(const char* labelOrName) {
  if (eye_ != nullptr) {
    // A click where the control was seen; whatever lies there now takes it.
    const SeenButton* seen = nullptr;
    for (const SeenButton& b : view_->buttons)
      if (b.label == labelOrName || b.name == labelOrName) seen = &b;
    if (seen == nullptr || !hands_.clickAt(seen->x, seen->y)) return false;
  } else {
    Button* b = view_->button(labelOrName);
    if (b == nullptr || !hands_.press(*b)) return false;
  }
  if (trace) *trace << "  [" << engine_.scaledTime() << " s] press " << labelOrName << "\n";
  return true;
}

bool Bot::pressAfterReading(const char* labelOrName) {
  if (engine_.unscaledTime() - screenSince_ < kReadingTime) return false;
  if (!pressNow(labelOrName)) return false;
  // The next screen is read afresh.
  screen_.clear();
  return true;
}

void Bot::tick() {
  const bool lookNow = frames_++ % kLookEvery == 0;
  if (biting_) {
    hands_.key("Attack", false);
    biting_ = false;
  }
  if (!lookNow) return;
  lookAndRemember();
  const Screens::Row* row = nullptr;
  for (const Screens::Row& r : Screens::kRows)
    if (r.test(*view_)) {
      row = &r;
      break;
    }
  const std::string name = row != nullptr ? row->name : "waiting";
  if (view_->sceneKey != lastScene_) {
    // A new screen visit: the menu's one-per-visit choices are open again.
    lastScene_ = view_->sceneKey;
    giftTried_ = upgraded_ = saidLocked_ = chose_ = animalTried_ = flagged_ = false;
    skillTried_ = 0;
    pickedAnimal_ = 0;
  }
  if (name != screen_) {
    screen_ = name;
    screenSince_ = engine_.unscaledTime();
    if (trace) *trace << "  [" << engine_.scaledTime() << " s] screen: " << name << "\n";
    if (name != "play") hands_.release();
  }
  if (row != nullptr) row->act(*this);
}

void Bot::play() {
  if (plan_ == nullptr) plan_ = &planFor(objective_);
  // Something to pick up in reach: pick it up.
  if (pressNow("PickButton")) {
    visited_.add(view_->me);
    return;
  }
  Aim aim = choose(*plan_, *view_, visited_);
  // By eye the prey is often out of the picture while its dot is on the map: the dot is the
  // animal, to be bitten when reached.
  if (eye_ != nullptr && aim.want == Want::PreyOnMap) aim.animal = true;
  // Badly hurt: keep away from a hunter close by that is not the prey being taken.
  if (const float health = healthShown(*view_); health >= 0 && health < kLowHealth) {
    for (const SeenThing& t : view_->things) {
      if (t.kind != ThingKind::Animal ||
          (aim.animal && t.position.x == aim.at.x && t.position.z == aim.at.z))
        continue;
      const Vec3 d = view_->me - t.position;
      if (d.x * d.x + d.z * d.z < kKeepAway * kKeepAway) {
        aim = {true, view_->me + Vec3{d.x, 0, d.z}.normalized() * 10.0f, false, aim.want};
        break;
      }
    }
  }
  if (!aim.has) {
    // Nothing on the map or in sight: walk on, looking around.
    hands_.axis("Vertical", 1);
    hands_.axis("Horizontal", 0.3f);
    return;
  }
  // A new aim (not the same thing moving a little) starts the progress watch again.
  const Vec3 moved = aim.at - lastAimAt_;
  const bool newAim = !aim_.has || aim.want != aim_.want || moved.dot(moved) > 4.0f;
  if (newAim) {
    stuckBest_ = 1e9f;
    stuckSince_ = engine_.scaledTime();
  }
  if (eye_ != nullptr && (newAim || engine_.scaledTime() >= reaimAt_)) {
    // A person's aim: off by a little, either way, each time they take it.
    const double unit = static_cast<double>(aimRandom_() - aimRandom_.min()) /
                        static_cast<double>(aimRandom_.max() - aimRandom_.min());
    aimMiss_ = static_cast<float>((2 * unit - 1) * handicap_.aimError);
    reaimAt_ = engine_.scaledTime() + handicap_.reaim;
  }
  if (trace && (!aim_.has || aim.want != aim_.want))
    *trace << "  [" << engine_.scaledTime() << " s] " << plan_->name << ": " << nameOf(aim.want)
           << " at " << aim.at.x << " " << aim.at.z << " (me " << view_->me.x << " " << view_->me.z
           << ")\n";
  aim_ = aim;
  lastAimAt_ = aim.at;
  steer(aim);
}

void Bot::steer(const Aim& aim) {
  Vec3 to = aim.at - view_->me;
  to.y = 0;
  const float dist = std::sqrt(to.x * to.x + to.z * to.z);
  const float error = dist > 1e-4f ? wrapDegrees(yawOf(to) - yawOf(view_->facing)) : 0.0f;
  const float s = std::max(view_->myScale, 0.1f);
  const double now = engine_.scaledTime();

  if (dist + 0.25f < stuckBest_) {
    stuckBest_ = dist;
    stuckSince_ = now;
  } else if (now - stuckSince_ > kStuckTime && !aim.animal) {
    // No closer for a while: this place cannot be reached from here; leave it.
    visited_.add(aim.at);
    stuckBest_ = 1e9f;
    stuckSince_ = now;
  }

  if (!aim.animal && dist < 1.0f) visited_.add(aim.at);

  const bool closeEnough = aim.animal && dist < 1.1f * s;  // stand and bite
  // By eye, a prey some way off is run down: Sprint held while it is.
  if (eye_ != nullptr) hands_.key("Sprint", aim.animal && dist > kSprintFrom * s);
  move(yawOf(to) + aimMiss_, wrapDegrees(error + aimMiss_), !closeEnough);

  if (aim.animal && dist < 1.8f * s + 0.6f && std::fabs(error) < 35 && now >= nextBite_) {
    hands_.key("Attack", true);
    biting_ = true;
    nextBite_ = now + kBitePeriod;
  }
}

void Bot::move(float yaw, float error, bool walk) {
  switch (steering) {
    case Steering::TurnInPlace:
      // Turn in proportion to the error, standing still to turn when it is large.
      hands_.axis("Horizontal",
                  std::clamp(error / (eye_ ? kFullTurnByEye : kFullTurn), -1.0f, 1.0f));
      hands_.axis("Vertical", walk && std::fabs(error) <= 70 ? 1.0f : 0.0f);
      break;
    case Steering::CameraRelative: {
      // The stick pushed toward the heading on the screen; standing, a light push turns the
      // animal round without taking it far.
      const float push = walk ? 1.0f : std::fabs(error) > 20 ? kTurningPush : 0.0f;
      const float onScreen = wrapDegrees(yaw - view_->cameraYaw) / 57.2957795f;
      hands_.axis("Horizontal", push * std::sin(onScreen));
      hands_.axis("Vertical", push * std::cos(onScreen));
      break;
    }
  }
}

}  // namespace vel::autoplay
