/*
 * Runs the front end as a loop of look, act and advance. On each pass report() prints what changed
 * on screen, act() presses at most one control, and then the engine runs one frame, until the
 * gameplay scene is current or the time limit passes. The presses follow a forward-only step kept
 * in step_, while seen_, sceneName_ and adsSeen_ remember what has been printed so that an
 * unchanged screen adds no lines. Controls are found by the operation bound to them or by the
 * object they hide, and a step moves on from a menu control only once its press has succeeded.
 */
#include "app/play/play_from_start.h"

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/play/screen_controls.h"
#include "engine/engine.h"
#include "engine/services/recording_services.h"
#include "game/frontend/car_selection_script.h"
#include "game/frontend/enter_name_and_flag_script.h"
#include "game/frontend/level_selection_script.h"
#include "game/frontend/loading_script.h"
#include "game/frontend/main_menu_script.h"
#include "game/frontend/text_typer.h"
#include "game/profile/profile_keys.h"
#include "game/scene_names.h"
#include "platform/clock.h"
#include "platform/components/button.h"
#include "platform/components/text.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vel::app {

namespace {

// How long the player looks at a screen before pressing its next control, in game seconds.
constexpr double kReadingTime = 1.0;
// The front end reaches the level within a minute or so; this bounds a run that is stuck.
constexpr double kSafetyLimit = 600.0;

// What a shown text says; a text that is being typed only once it is complete, so its line is
// printed once and not letter by letter.
std::string readable(const Text* t) {
  if (t == nullptr || !shown(&t->object())) return {};
  // Typing is recognised by the text being a strictly shorter prefix of the typer's message:
  // "Load" against "Loading" gives an empty string, "Loading" is returned. A text that is not a
  // prefix of the message is returned as it stands.
  if (auto* typer = t->object().get<TextTyper>()) {
    const bool typing = t->text.size() < typer->message.size() &&
                        typer->message.compare(0, t->text.size(), t->text) == 0;
    if (typing) return {};
  }
  return t->text;
}

std::string adLine(std::string_view call) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"initialize", "ads started"},
      {"showTopBanner", "banner shown"},
      {"hideBanner", "banner hidden"},
      {"showInterstitial", "interstitial shown"},
      {"showTopMediumRectangle", "medium rectangle shown"},
      {"hideMediumRectangle", "medium rectangle hidden"},
      {"showAppOpen", "app-open ad shown"},
      {"showRewarded", "rewarded video shown"},
  };
  // An empty result means "print nothing", and report() skips it.
  for (const auto& [name, line] : kNames)
    if (call == name) return line;
  return {};  // readiness queries are not shown
}

class FrontEndRun {
 public:
  FrontEndRun(Engine& engine, std::int32_t level, std::ostream& out)
      : engine_(engine), level_(level), out_(out) {}

  bool run() {
    std::string error;
    if (!engine_.loadSceneNow(scenes::Loading, error)) {
      out_ << "cannot load \"Loading\": " << error << "\n";
      return false;
    }
    // The order matters: report() comes before the scene check, so the change to the gameplay
    // scene is still printed, and the check comes before act(), so nothing is pressed there.
    while (engine_.unscaledTime() < kSafetyLimit) {
      report();
      if (scene::currentName() == scenes::Gameplay) return true;
      act();
      engine_.frame();
    }
    out_ << "stopped: the front end did not reach the level\n";
    return false;
  }

 private:
  // One line for each change of the watched values.
  void watch(const std::string& label, const std::string& value) {
    for (auto& [l, v] : seen_) {
      if (l != label) continue;
      // Empty values are neither printed nor stored. A text that goes "A", hidden, "A" therefore
      // prints once, and only a different non-empty value prints again.
      if (v != value && !value.empty()) out_ << label << ": " << value << "\n";
      if (!value.empty()) v = value;
      return;
    }
    seen_.emplace_back(label, value);
    if (!value.empty()) out_ << label << ": " << value << "\n";
  }

  void report() {
    const std::string& name = scene::currentName();
    if (name != sceneName_) {
      // Forgetting the watched values here lets a new scene print its first values even when they
      // equal those of the scene before.
      sceneName_ = name;
      seen_.clear();
      out_ << "scene: " << name << "\n";
    }
    const auto& requests = engine_.adsService().requests();
    // adsSeen_ is a position in the request list and is kept across scene changes. It also moves
    // past requests that have no line, so they are not looked at again.
    for (; adsSeen_ < requests.size(); ++adsSeen_)
      if (std::string line = adLine(requests[adsSeen_].call); !line.empty())
        out_ << "ad: " << line << "\n";
    if (auto* loading = scene::find<LoadingScript>()) {
      watch("loading",
            readable(loading->LoadingText ? loading->LoadingText->get<Text>() : nullptr));
      // While a LoadingScript exists, the menu values below are not read.
      return;
    }
    auto* menu = scene::find<MainMenuScript>();
    if (menu == nullptr) return;
    watch("intro", readable(menu->DisplayText));
    if (!shown(menu->MainMenuItems)) return;
    const std::string cash = menu->cashText.empty() ? "-" : readable(menu->cashText[0]);
    const std::string diamonds = menu->Diamondtext.empty() ? "-" : readable(menu->Diamondtext[0]);
    watch("menu", fmt::format("cash {}  diamonds {}  name {}", trimmed(cash), trimmed(diamonds),
                              menu->NameText ? menu->NameText->text : "-"));
    // Ready means strictly below zero, so exactly 0 seconds left still prints "counting down".
    // This uses the wall clock, whereas act() goes by the gift control itself, see chestReady().
    const bool ready = MainMenuScript::remainingSeconds(wallClockTicks(), menu->lastChestOpen,
                                                        menu->TimeInMintues) < 0;
    watch("chest", ready ? "ready" : "counting down");
    if (shown(menu->GiftDialog)) {
      // The reward is found by its place in the dialog, not by name, so reordering the dialog's
      // children changes what is read here.
      GameObject* reward = childAt(menu->GiftDialog, {3, 0});
      watch("gift", shown(reward) && reward->get<Text>() ? "reward " + reward->get<Text>()->text
                                                         : std::string("chest closed"));
    }
    if (auto* shop = scene::find<CarSelectionScript>(); shop != nullptr && shown(shop->SelectBTN) &&
                                                        shop->SelectBTN->parent() != nullptr &&
                                                        shown(shop->SelectBTN->parent())) {
      watch("animal shop", fmt::format("animal {} (selected {})", shop->currentBus,
                                       keys::read(keys::SelectedBus)));
    }
    if (auto* levels = scene::find<LevelSelectionScript>();
        levels && !levels->Levels.empty() && shown(levels->Levels[0])) {
      int open = 0;
      // Entries that are null or have no Button count as not open but stay in the total: 15
      // entries with 3 interactable buttons print "3 of 15 levels open".
      for (GameObject* l : levels->Levels)
        if (auto* b = l ? l->get<Button>() : nullptr; b && b->interactable) ++open;
      watch("level selection", fmt::format("{} of {} levels open", open, levels->Levels.size()));
    }
  }

  static std::string trimmed(const std::string& s) {
    // Drops one leading space at most: " 500" becomes "500", and two spaces leave one.
    return !s.empty() && s.front() == ' ' ? s.substr(1) : s;
  }

  static bool chestReady(const MainMenuScript& menu) {
    auto* b = menu.GifBtn ? menu.GifBtn->get<Button>() : nullptr;
    return b != nullptr && b->interactable;
  }

  // Presses the next control a player would, once the screen has been read for a moment.
  void act() {
    auto* menu = scene::find<MainMenuScript>();
    if (menu == nullptr || !shown(menu->MainMenuItems)) {
      lastAction_ = engine_.scaledTime();  // the first press comes a moment after the menu
      return;
    }
    // Allows one action per kReadingTime: after one at 12.0 s the next comes at 13.0 s or later.
    // The time is taken even if the press then fails, so a missing control is retried and reported
    // about once a second, not on every frame.
    if (engine_.scaledTime() - lastAction_ < kReadingTime) return;
    lastAction_ = engine_.scaledTime();

    // The name panel that opens with the menu on a first visit is put off for later, so the
    // first level still begins with the tutorial.
    if (auto* panel = scene::find<EnterNameAndFlagScript>();
        panel != nullptr && shown(&panel->object())) {
      // step_ is left alone here, so the sequence resumes where it was once the panel is gone.
      press(closeOnlyControl(&panel->object()), "the name panel's close control");
      return;
    }
    // This step spans several actions: the gift control brings the dialog up, later passes press
    // its open control while that is shown, and the close control follows once it is not.
    if (step_ == Step::Chest) {
      // A ready chest is opened, its reward read and the dialog closed again.
      if (shown(menu->GiftDialog)) {
        Button* open = buttonFor(menu->GiftDialog, "GiftBtnClicked");
        if (open && shown(&open->object())) {
          press(open, "the chest's open control");
        } else {
          press(closeControl(menu->GiftDialog), "the gift dialog's close control");
          // Unlike the later steps, this one moves on whether or not the close press succeeded.
          step_ = Step::Play;
        }
      } else if (chestReady(*menu)) {
        press(menu->GifBtn ? menu->GifBtn->get<Button>() : nullptr, "the gift control");
      } else {
        step_ = Step::Play;
      }
      return;
    }
    auto* levels = scene::find<LevelSelectionScript>();
    if (step_ == Step::Play) {
      if (press(buttonFor(menu->Mainmenu, "PlayBtnClicked"), "Play")) step_ = Step::Shop;
      return;
    }
    if (step_ == Step::Shop) {
      // The animal shop opens on the stored animal; its select control leads on.
      auto* shop = scene::find<CarSelectionScript>();
      if (shop != nullptr && shown(shop->SelectBTN) &&
          press(buttonFor(shop->SelectBTN, "SelectButtonClicked"), "Select"))
        step_ = Step::Level;
      return;
    }
    if (step_ == Step::Level && levels) {
      Button* choice = levelControl(*levels, level_);
      // A locked choice changes level_ itself, so later tries and the printed lines use the
      // replacement: with level 7 asked for and levels 1 to 3 open, level 3 is chosen. A null
      // choice skips this and is reported by press().
      if (choice && !choice->interactable) {
        const std::int32_t newest = newestOpen(*levels);
        out_ << fmt::format("level {} is locked; choosing level {}\n", level_, newest);
        level_ = newest;
        choice = levelControl(*levels, newest);
      }
      if (press(choice, fmt::format("level {}", level_))) {
        out_ << fmt::format("loading level {} (\"CurrentLevel\" {})\n", level_,
                            keys::read(keys::CurrentLevel));
        // No branch above handles Waiting, so nothing more is pressed in the menu, apart from
        // closing the name panel, while run() waits for the scene to change.
        step_ = Step::Waiting;
      }
    }
  }

  static Button* levelControl(LevelSelectionScript& levels, std::int32_t level) {
    // Levels count from 1 and the list from 0, so level 1 is Levels[0]. The test for values below
    // 1 must come first, because a negative number cast to size_t would become huge.
    if (level < 1 || static_cast<std::size_t>(level) > levels.Levels.size()) return nullptr;
    GameObject* o = levels.Levels[static_cast<std::size_t>(level - 1)];
    return o ? o->get<Button>() : nullptr;
  }

  // The highest open level wins even across gaps: with 1, 2 and 4 open the result is 4. With none
  // open it is 1, so the caller may still get a locked control.
  static std::int32_t newestOpen(LevelSelectionScript& levels) {
    std::int32_t newest = 1;
    for (std::size_t i = 0; i < levels.Levels.size(); ++i)
      if (Button* b = levelControl(levels, static_cast<std::int32_t>(i + 1)); b && b->interactable)
        newest = static_cast<std::int32_t>(i + 1);
    return newest;
  }

  // The control in `dialog` that only hides it (not its confirm control, which hides it too).
  static Button* closeOnlyControl(GameObject* dialog) {
    // Searches depth first, a parent before its children, and returns the first match. It is a
    // std::function because the lambda has to call itself by name.
    std::function<Button*(GameObject*)> find = [&](GameObject* o) -> Button* {
      if (auto* b = o->get<Button>(); b != nullptr && b->targets.size() == 1 &&
                                      b->targets[0] == dialog && !b->operations.empty() &&
                                      b->operations[0] == "hide")
        return b;
      for (GameObject* c : o->children())
        if (Button* b = find(c)) return b;
      return nullptr;
    };
    return dialog ? find(dialog) : nullptr;
  }

  // The control in `dialog` that hides it.
  static Button* closeControl(GameObject* dialog) {
    std::function<Button*(GameObject*)> find = [&](GameObject* o) -> Button* {
      if (auto* b = o->get<Button>()) {
        // targets and operations are parallel lists, so a target counts only with the operation at
        // the same index. A button whose second pair hides the dialog matches here, while
        // closeOnlyControl() passes over it because it has two targets.
        for (std::size_t i = 0; i < b->targets.size(); ++i)
          if (b->targets[i] == dialog && i < b->operations.size() && b->operations[i] == "hide")
            return b;
      }
      for (GameObject* c : o->children())
        if (Button* b = find(c)) return b;
      return nullptr;
    };
    return dialog ? find(dialog) : nullptr;
  }

  // The result tells act() whether its step may advance; a null button is reported and counts as
  // not pressed.
  bool press(Button* b, const std::string& what) {
    if (b == nullptr) {
      out_ << "no control for " << what << " on screen\n";
      return false;
    }
    return pressControl(*b, what, out_);
  }

  // In playing order; act() only ever moves step_ forward through these.
  enum class Step { Chest, Play, Shop, Level, Waiting };

  Engine& engine_;
  std::int32_t level_;
  std::ostream& out_;
  std::string sceneName_;
  // Far enough in the past that a menu already shown at the first act() is not made to wait.
  double lastAction_ = -1e9;
  std::size_t adsSeen_ = 0;
  Step step_ = Step::Chest;
  // Pairs of label and last non-empty value, searched in order by watch().
  std::vector<std::pair<std::string, std::string>> seen_;
};

}  // namespace

bool playFrontEnd(Engine& engine, std::int32_t level, std::ostream& out) {
  return FrontEndRun(engine, level, out).run();
}

}  // namespace vel::app
