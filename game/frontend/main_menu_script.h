// The controller of the menu scene "MainMenu": the menu's start, the intro texts and the
// completion of the start when the intro ends, the quality and sound settings, the player's
// name and flag, the ads, analytics and outbound links bound to the menu's controls, quitting;
// and the gift chest, the attribute upgrades, the balance additions and the skill preview
// (main_menu_gift.cpp). Moving between the menu's panels is the scene's own wiring.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vel {
class AudioSource;
class Text;
}  // namespace vel

class MainMenuScript : public vel::Component {
  VEL_COMPONENT(MainMenuScript)

 public:
  // Scene data, in the designer's order.
  vel::GameObject* SoundOn = nullptr;   // shown while the sound is on
  vel::GameObject* SoundOff = nullptr;  // shown while the sound is off
  vel::GameObject* LowQ = nullptr;      // quality indicators: exactly one shown
  vel::GameObject* MedQ = nullptr;
  vel::GameObject* HighQ = nullptr;
  vel::AudioSource* MainenuSound = nullptr;  // the menu music
  vel::GameObject* NoAd = nullptr;           // the ad-free control; hidden once "NoAds" is 1
  std::vector<vel::Text*> cashText;          // every text showing the cash balance
  std::vector<vel::Text*> Diamondtext;       // every text showing the diamond balance
  // The gift dialog: opening hides child 2 and shows child 3, whose child 0 shows the reward.
  vel::GameObject* GiftDialog = nullptr;
  // The gift control: its button, child 0 (shown while ready) and child 1's button follow
  // the chest's readiness.
  vel::GameObject* GifBtn = nullptr;
  vel::Text* chestTimer = nullptr;  // "Ready" or the countdown "mm:ss"
  float TimeInMintues = 1440;       // minutes between two chest openings
  // Wall-clock ticks of the last opening; 0 until MainStart loads it (unbound: 64-bit).
  std::uint64_t lastChestOpen = 0;
  vel::Text* NameText = nullptr;
  std::int32_t flagno = 0;
  std::vector<vel::GameObject*> Flag;             // one flag image per flag index
  vel::GameObject* Loading = nullptr;             // loading panel, hidden when the menu is ready
  vel::GameObject* MainMenuItems = nullptr;       // the menu's controls, shown after the intro
  vel::GameObject* skipbtn = nullptr;             // the intro's skip control
  vel::Text* DisplayText = nullptr;               // the intro's line of text
  std::int32_t skNo = 0;                          // the skill being previewed
  vel::GameObject* Player = nullptr;              // the animal model standing in the menu
  std::vector<vel::GameObject*> AliExpressLinks;  // promotion objects; one shown at random
  vel::GameObject* Mainmenu = nullptr;            // the main menu panel
  // Shown for a moment when a link control opens nothing (no application for the address
  // here, or no address set); it hides itself.
  vel::GameObject* LinkNotice = nullptr;

  // Menu start and settings (main_menu_script.cpp).
  void onStart() override;
  void DisplayText1();  // starts the intro texts (32 s of scaled time)
  void MainStart();     // completes the start when the intro ends
  void HideFlags();
  void SelectQuality(std::int32_t val);  // 1 low, 2 medium, 3 high
  void SelectSound(std::int32_t val);    // 0 on, anything else off
  void PlayBtnClicked();
  void AdCall();
  void NoAds();
  void MoreAppsBtn();
  void RateUsBtn();
  void privacy();
  void Exit();
  void Main();
  void aliExpressLinkOpen();

  // Gift chest, upgrades, balances and skill preview (main_menu_gift.cpp).
  void onUpdate() override;  // the chest's readiness and countdown, on the wall clock
  bool isChestReady();
  void GiftBtnClicked();
  void HealthAttributeBtnClicked();
  void DefenceAttributeBtnClicked();
  void AttackAttributeBtnClicked();
  void AddCash(std::int32_t Val);
  void AddDiamond(std::int32_t Val);
  void SkillBtnClicked(std::int32_t Skillno);
  void EnabledParticals();
  void DisabledParticals();

  // The gift chest's wall-clock arithmetic, shared with the tests: seconds still to wait (below
  // 0 when ready) and the countdown text of a remaining time.
  static float remainingSeconds(std::uint64_t now, std::uint64_t lastOpen, float minutes);
  static std::string countdownText(float remaining);
  // "LastChestOpen1" as ticks; false (and 0) when it is not a decimal whole number.
  static bool parseTicks(const std::string& text, std::uint64_t& ticks);

 private:
  vel::Sequence introTexts();
  // Writes `value` into every text of `texts`, with a leading space when `spaced`.
  static void writeBalance(std::vector<vel::Text*>& texts, std::int32_t value, bool spaced);
  void writeBalances(bool spaced);
  void linkOpened(bool opened);  // the link notice when a link opened nothing
  void loadLastChestOpen();
  void setChestControls(bool ready);
};
