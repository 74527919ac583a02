/*
 * Starts the menu scene in stages and answers its settings, advert and link controls. onStart
 * prepares the scene and shows the panel, DisplayText1 runs the timed intro as a coroutine, and
 * MainStart replaces the loading panel with the controls and restores the player's stored choices.
 * The profile keys are the shared state: a control writes its key, and a later start or advert
 * call reads it back. MainStart must also run before the chest countdown means anything, because
 * it loads the last opening time that onUpdate compares with the clock.
 */
#include "game/frontend/main_menu_script.h"

#include "game/profile/profile_keys.h"
#include "game/profile/sound_setting.h"
#include "platform/components/audio_source.h"
#include "platform/components/text.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/services.h"
#include "platform/time.h"

namespace {

// The publisher whose titles the more-games control searches for, unless the settings name one.
constexpr const char* kPublisher = "Quarrystone";

// The intro: each line, how long it stays, then how long the text is hidden before the next.
struct IntroLine {
  const char* text;
  double shown;
  double gap;  // 0 for the last line, which stays
};
// With these numbers the lines appear at 0, 8, 16 and 24 seconds, and the sequence finishes at 32.
// A gap of 0 ends the intro, so a line added after the last one is reached only if the present
// last line gets a positive gap.
constexpr IntroLine kIntro[] = {
    {"Welcome to White Vellicor.", 7, 1},
    {"You are leader of your Vellicor.", 7, 1},
    {"Get use to Game Controls.", 7, 1},
    {"Successfully Raise your family in the Jungle.", 8, 0},
};

}  // namespace

const vel::ClassBinding& MainMenuScript::bindings() {
  using M = MainMenuScript;
  // Built on the first call and shared by every instance. The strings are the names used from
  // outside the class, so renaming a member must not change them by accident: the skill preview
  // passes "EnabledParticals" and "DisabledParticals" to invokeAfter, and menu_balances finds the
  // menu's components through this table.
  static const vel::ClassBinding table =
      vel::BindingBuilder<M>("MainMenuScript")
          .field("SoundOn", &M::SoundOn)
          .field("SoundOff", &M::SoundOff)
          .field("LowQ", &M::LowQ)
          .field("MedQ", &M::MedQ)
          .field("HighQ", &M::HighQ)
          .field("MainenuSound", &M::MainenuSound)
          .field("NoAd", &M::NoAd)
          .field("cashText", &M::cashText)
          .field("Diamondtext", &M::Diamondtext)
          .field("GiftDialog", &M::GiftDialog)
          .field("GifBtn", &M::GifBtn)
          .field("chestTimer", &M::chestTimer)
          .field("TimeInMintues", &M::TimeInMintues)
          .field("NameText", &M::NameText)
          .field("flagno", &M::flagno)
          .field("Flag", &M::Flag)
          .field("Loading", &M::Loading)
          .field("MainMenuItems", &M::MainMenuItems)
          .field("skipbtn", &M::skipbtn)
          .field("DisplayText", &M::DisplayText)
          .field("skNo", &M::skNo)
          .field("Player", &M::Player)
          .field("AliExpressLinks", &M::AliExpressLinks)
          .field("Mainmenu", &M::Mainmenu)
          .field("LinkNotice", &M::LinkNotice)
          .op("DisplayText1", &M::DisplayText1)
          .op("MainStart", &M::MainStart)
          .op("HideFlags", &M::HideFlags)
          .op("SelectQuality", &M::SelectQuality)
          .op("SelectSound", &M::SelectSound)
          .op("PlayBtnClicked", &M::PlayBtnClicked)
          .op("AdCall", &M::AdCall)
          .op("NoAds", &M::NoAds)
          .op("MoreAppsBtn", &M::MoreAppsBtn)
          .op("RateUsBtn", &M::RateUsBtn)
          .op("privacy", &M::privacy)
          .op("Exit", &M::Exit)
          .op("Main", &M::Main)
          .op("aliExpressLinkOpen", &M::aliExpressLinkOpen)
          .op("GiftBtnClicked", &M::GiftBtnClicked)
          .op("HealthAttributeBtnClicked", &M::HealthAttributeBtnClicked)
          .op("DefenceAttributeBtnClicked", &M::DefenceAttributeBtnClicked)
          .op("AttackAttributeBtnClicked", &M::AttackAttributeBtnClicked)
          .op("AddCash", &M::AddCash)
          .op("AddDiamond", &M::AddDiamond)
          .op("SkillBtnClicked", &M::SkillBtnClicked)
          .op("EnabledParticals", &M::EnabledParticals)
          .op("DisabledParticals", &M::DisabledParticals)
          .build();
  return table;
}

void MainMenuScript::onStart() {
  sound::applyStored();
  // A pause left over from a level must not hold the menu.
  vel::time::setTimeScale(1);
  // Any nonzero value counts as ad-free, here and in AdCall, although NoAds writes 1.
  if (keys::read(keys::NoAds) != 0)
    vel::hide(NoAd);
  else
    vel::ads().showTopBanner();
  writeBalances(true);
  vel::show(Mainmenu);
  vel::progressionAnalytics().initialize();
  vel::progressionAnalytics().record(vel::Progression::Start, "Main Menu Start ");
  vel::eventAnalytics().record("Main Menu Start");
}

void MainMenuScript::DisplayText1() {
  startSequence(introTexts());
}

// Each co_await hands control back to the engine, so the menu keeps running between lines.
// DisplayText is tested again on every pass, after the waits, and a null one ends the intro with a
// warning instead of being dereferenced.
vel::Sequence MainMenuScript::introTexts() {
  for (std::size_t i = 0; i < std::size(kIntro); ++i) {
    if (DisplayText == nullptr) {
      vel::logWarning("MainMenuScript on " + object().path() + ": no DisplayText for the intro");
      co_return;
    }
    // The first line goes into the text as the scene shows it; the others reappear with theirs.
    if (i > 0) DisplayText->object().setActive(true);
    DisplayText->setText(kIntro[i].text);
    co_await vel::waitSeconds(kIntro[i].shown);
    // Returning before the hide is what leaves the last line on screen.
    if (kIntro[i].gap <= 0) co_return;
    vel::hide(DisplayText);
    co_await vel::waitSeconds(kIntro[i].gap);
  }
}

// Restores by calling the same methods the controls use, so indicators, engine and profile agree
// from the start. SelectQuality therefore writes the value just read straight back, which changes
// nothing.
void MainMenuScript::MainStart() {
  vel::hide(Loading);
  vel::hide(skipbtn);
  vel::show(MainMenuItems);
  SelectQuality(keys::read(keys::Quality));
  SelectSound(keys::read(keys::Sound));
  writeBalances(true);
  loadLastChestOpen();
  flagno = keys::read(keys::Flag);
  // All flags are hidden before one is shown, so a flag left visible in the scene cannot appear
  // beside the player's. The index comes from the profile and goes through elementAt with the
  // field's name rather than indexing the vector directly.
  HideFlags();
  vel::show(vel::elementAt(Flag, flagno, "MainMenuScript.Flag"));
  if (NameText) NameText->setText(keys::read(keys::Name));
}

void MainMenuScript::HideFlags() {
  for (vel::GameObject* f : Flag) vel::hide(f);
}

void MainMenuScript::SelectQuality(std::int32_t val) {
  // Only the three menu choices move the indicators; any level still goes to the engine.
  if (val >= 1 && val <= 3) {
    // The order must match the values 1 to 3: val 2 gives i == 1, so MedQ is shown and the other
    // two are hidden. Indicators that are not set are skipped.
    vel::GameObject* indicators[] = {LowQ, MedQ, HighQ};
    for (int i = 0; i < 3; ++i) {
      if (indicators[i]) indicators[i]->setActive(i == val - 1);
    }
  }
  vel::application().setQualityLevel(val, true);
  keys::write(keys::Quality, val);
}

// The parameter is inverted compared with a usual flag: 0 gives on == true, while 1 or any other
// value turns the sound off. A missing music source ends the method only after the indicators and
// the setting are updated.
void MainMenuScript::SelectSound(std::int32_t val) {
  const bool on = val == 0;
  if (SoundOn) SoundOn->setActive(on);
  if (SoundOff) SoundOff->setActive(!on);
  sound::set(on);
  if (MainenuSound == nullptr) return;
  if (on)
    MainenuSound->play();
  else
    MainenuSound->stop();
}

void MainMenuScript::PlayBtnClicked() {
  vel::progressionAnalytics().record(vel::Progression::Start, "Screen 1 Tiger Selection Start ");
  vel::eventAnalytics().record("Screen 1 Animal Selection");
}

void MainMenuScript::AdCall() {
  // The stored choice is tested first, so an ad-free player never causes a readiness query. When
  // no advert is ready the call does nothing and does not wait for one.
  if (keys::read(keys::NoAds) == 0 && vel::ads().interstitialReady()) vel::ads().showInterstitial();
}

// The key keeps later starts and AdCall ad-free; the other two calls bring the screen already
// showing into line without a restart.
void MainMenuScript::NoAds() {
  keys::write(keys::NoAds, 1);
  vel::ads().hideBanner();
  vel::hide(NoAd);
}

void MainMenuScript::MoreAppsBtn() {
  const std::string& named = vel::settings().publisherName;
  // An empty configured name selects kPublisher. Both branches become a string_view, so the name
  // is not copied.
  linkOpened(vel::links().openStoreSearch(named.empty() ? std::string_view(kPublisher) : named));
}

void MainMenuScript::RateUsBtn() {
  const std::string& id = vel::settings().storeId;
  // Without an identifier there is no page to ask for, so the failure goes through linkOpened and
  // the player sees the same notice as for a link that did not open.
  if (id.empty()) {
    vel::logWarning("MainMenuScript: the settings name no store identifier; no rating page");
    linkOpened(false);
    return;
  }
  linkOpened(vel::links().openStorePage(id));
}

void MainMenuScript::privacy() {
  const std::string& url = vel::settings().privacyPolicyUrl;
  if (url.empty()) {
    vel::logWarning("MainMenuScript: the settings name no privacy-policy address");
    linkOpened(false);
    return;
  }
  linkOpened(vel::links().openWebPage(url));
}

void MainMenuScript::linkOpened(bool opened) {
  // A press that opens nothing says so (the notice hides itself after a moment).
  if (opened || LinkNotice == nullptr) return;
  LinkNotice->setActive(false);  // a second press starts its moment again
  LinkNotice->setActive(true);
}

void MainMenuScript::Exit() {
  vel::application().quit();
}

void MainMenuScript::Main() {
  vel::show(Mainmenu);
}

void MainMenuScript::aliExpressLinkOpen() {
  // The upper bound is exclusive, as with the chest reward, so the index is 0, 1 or 2; a fourth
  // promotion object would never be picked until the 3 is raised.
  vel::show(
      vel::elementAt(AliExpressLinks, vel::randomRange(0, 3), "MainMenuScript.AliExpressLinks"));
}

// A balance of 250 becomes " 250" when spaced and "250" otherwise. The number is formatted once
// for the whole list, and null entries are skipped.
void MainMenuScript::writeBalance(std::vector<vel::Text*>& texts, std::int32_t value, bool spaced) {
  const std::string s = spaced ? " " + vel::decimal(value) : vel::decimal(value);
  for (vel::Text* t : texts)
    if (t) t->setText(s);
}

void MainMenuScript::writeBalances(bool spaced) {
  writeBalance(cashText, keys::read(keys::Cash), spaced);
  writeBalance(Diamondtext, keys::read(keys::Diamond), spaced);
}
