/*
 * Builds a complete gameplay scene in memory, wires it to one level controller and drives it frame
 * by frame for the tests. The constructor writes a small scenes folder and prepares the engine;
 * build() then creates the objects and fills the controller's references, and start() hands the
 * scene to the engine. The scripting reaches many objects by child index, so the order of creation
 * here is part of the layout. Pointers such as gh, player and levelRoots are set anew by each
 * build(), so a test must not keep copies of them across a restart. The profile is not consulted
 * while building, which lets a test adjust the scene first and choose the level afterwards.
 */
#include "tests/game/play/level_fixture.h"

#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/profile/profile_stores.h"
#include "engine/registry.h"
#include "game/profile/profile_keys.h"
#include "game/wildlife/enemy_script.h"
#include "platform/components/animal_stats.h"
#include "platform/components/animator.h"
#include "platform/components/controller_event.h"
#include "platform/components/controller_event_listener.h"
#include "platform/components/mesh_renderer.h"
#include "platform/scene.h"

namespace level_test {

namespace {

// A scenes folder whose "MainMenu" and "Tiger Scene" are single marker objects, so a test
// can see which scene the level's controls loaded.
std::filesystem::path writeScenes() {
  // The process id keeps test processes running side by side from overwriting each other's files.
  auto dir = std::filesystem::temp_directory_path() /
             ("vellicor-level-fixture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Each stream is a temporary that closes at its semicolon, so the files are complete on disk
  // before the constructor reads the catalog.
  std::ofstream(dir / "index.json")
      << R"({"scenes": [{"name": "Loading", "file": "loading.json"},)"
         R"( {"name": "MainMenu", "file": "menu.json"}, {"name": "Tiger Scene", "file": "tiger.json"}]})";
  std::ofstream(dir / "loading.json") << R"({"objects": [{"name": "LoadingMarker"}]})";
  std::ofstream(dir / "menu.json") << R"({"objects": [{"name": "MenuMarker"}]})";
  // The scene made by build() is also called "Tiger Scene" but has no object of this name, so
  // finding "ReloadedMarker" shows that the scene was loaded again from the catalog.
  std::ofstream(dir / "tiger.json") << R"({"objects": [{"name": "ReloadedMarker"}]})";
  return dir;
}

// Gives the engine its folder in a single expression, as the constructor's initializer list needs.
vel::EngineConfig configFor(const std::filesystem::path& dir) {
  vel::EngineConfig c;
  c.scenesDir = dir;
  return c;
}

}  // namespace

// scenesDir is declared before engine in the class, so the folder is written before the engine's
// configuration refers to it. Swapping the two members would pass on an unconstructed path.
LevelFixture::LevelFixture() : scenesDir(writeScenes()), engine(configFor(scenesDir)) {
  // Engine components are enough here: the scene files hold bare named objects, and build() adds
  // the game scripts directly by type.
  vel::registerEngineComponents(engine.registry());
  engine.setProfile(std::make_unique<vel::MemoryProfileStore>());
  vel::SceneCatalog catalog;
  std::string error;
  // An ASSERT cannot be used in a constructor, so a failed read is recorded with its message and
  // construction goes on.
  EXPECT_TRUE(catalog.read(scenesDir, error)) << error;
  engine.setCatalog(catalog);
}

vel::GameObject& LevelFixture::object(const std::string& name, vel::GameObject* parent,
                                      bool active) {
  vel::GameObject& o = building->create(name, parent);
  o.setActive(active);
  return o;
}

template <class T>
T* LevelFixture::widget(const std::string& name) {
  return &object(name).add<T>();
}

// Makes an ally whose controller and marker start disabled, so a test can tell when the level
// switches them on. The ten hidden children let the scripting address indices 0 to 9.
vel::GameObject* LevelFixture::ally(const std::string& name) {
  vel::GameObject& t = object(name);
  t.add<vel::AnimalController>().setEnabled(false);
  t.add<vel::MinimapMarker>().setEnabled(false);
  for (int i = 0; i < 10; ++i) object(name + "/" + std::to_string(i), &t, false);
  return &t;
}

// A null object or one without a marker counts as off, so callers need no checks of their own.
bool LevelFixture::markerOn(vel::GameObject* o) {
  auto* m = o ? o->get<vel::MinimapMarker>() : nullptr;
  return m && m->enabled();
}

void LevelFixture::build() {
  building = engine.newScene("Tiger Scene");
  vel::GameObject& controller = object("Level Controller");
  gh = &controller.add<GameplayHandlerScript>();

  // The player's animal: child 7 the common skill effect, children 1..5 the skill effects,
  // child 8 the model with its mesh at child 1, child 0 with a child 5.
  player = &object("Player");
  playerController = &player->add<vel::AnimalController>();
  player->add<vel::AnimalStats>();
  player->add<vel::Animator>();
  for (int i = 0; i < 9; ++i) object("Player/" + std::to_string(i), player, i == 0 || i == 8);
  for (int i = 0; i < 6; ++i) object("Player/0/" + std::to_string(i), player->child(0));
  // This plain child takes index 0 so that the mesh below lands at index 1.
  object("Player/8/0", player->child(8));
  object("Player/8/1", player->child(8)).add<vel::MeshRenderer>();
  gh->Player = player;

  // Level roots, hidden until the start-up shows the stored one. Child 1 holds the targets;
  // each target's child 0 carries its marker and a child 4.
  vel::GameObject& levels = object("Levels");
  gh->LevelsObject = &levels;
  levelRoots.clear();
  for (int n = 1; n <= 15; ++n) {
    const std::string name = "Level" + std::to_string(n);
    vel::GameObject& root = object(name, &levels, false);
    levelRoots.push_back(&root);
    // Index c becomes the child's position, so these must be created in ascending order and before
    // anything else under the root. Child 1 alone is active: the targets appear as soon as the
    // root is shown, while the other groups wait to be switched on.
    for (int c = 0; c <= 6; ++c) object(name + "/" + std::to_string(c), &root, c == 1);
    vel::GameObject* targets = root.child(1);
    for (int k = 0; k < kTargetsPerLevel; ++k) {
      // One target of the five starts active; the rest stay hidden until something activates them.
      vel::GameObject& target = object(name + "/1/" + std::to_string(k), targets, k == 0);
      vel::GameObject& marked = object(target.name() + "/0", &target);
      marked.add<vel::MinimapMarker>().setEnabled(false);
      for (int j = 0; j <= 4; ++j) object(marked.name() + "/" + std::to_string(j), &marked, false);
    }
    vel::GameObject* group = root.child(2);
    group->add<vel::MinimapMarker>().setEnabled(false);
    vel::GameObject& first = object(name + "/2/0", group, false);
    first.add<vel::MinimapMarker>().setEnabled(false);
    object(name + "/2/0/0", &first, false);
    object(name + "/2/0/1", &first, false);
    object(name + "/2/1", group, false);
    // Active in itself but hidden through its parent, so activating the root's child 5 is enough
    // to show it.
    vel::GameObject& five = object(name + "/5/0", root.child(5));
    object(name + "/5/0/0", &five, false);
    object(name + "/5/0/1", &five, false);
  }

  // Start poses: level n at x = n, turned 10 n degrees.
  gh->PlayerPos.clear();
  // Poses are stored from index 0, so level 3 uses entry 2: x = 3, turned 30 degrees.
  for (int n = 1; n <= 15; ++n) {
    vel::GameObject& pose = object("Pose" + std::to_string(n));
    pose.setPosition({static_cast<float>(n), 0, 0});
    pose.setRotation(vel::Quat::fromEuler({0, 10.0f * static_cast<float>(n), 0}));
    gh->PlayerPos.push_back(&pose);
  }
  // The texts carry their level number, so a test can tell which entry was shown: level 15 reads
  // "Objective 15" from index 14.
  for (int n = 1; n <= 15; ++n) gh->Objectives.push_back("Objective " + std::to_string(n));
  for (int n = 1; n <= 5; ++n) gh->CubObjectives.push_back("Opening " + std::to_string(n));
  for (int s = 0; s < 5; ++s) gh->skillunlocked.push_back(&object("Lock" + std::to_string(s)));

  // Heads-up display, dialogs, sounds, cameras.
  gh->GameplayUI = &object("GameplayUI", nullptr, false);
  gh->TutorialUI = &object("TutorialUI");
  gh->GameplayButtons = &object("GameplayButtons");
  gh->screenText = widget<vel::Text>("screenText");
  gh->ObjectiveText = widget<vel::Text>("ObjectiveText");
  gh->CashText = widget<vel::Text>("CashText");
  gh->DiamondText = widget<vel::Text>("DiamondText");
  gh->HealthText = widget<vel::Text>("HealthText");
  gh->StaminaText = widget<vel::Text>("StaminaText");
  gh->ExpereienceText = widget<vel::Text>("ExpereienceText");
  gh->TargetCount = widget<vel::Text>("TargetCount");
  gh->timeText = widget<vel::Text>("timeText");
  gh->CoinsRewardText = widget<vel::Text>("CoinsRewardText");
  gh->StaminaRewardText = widget<vel::Text>("StaminaRewardText");
  gh->KilsRewardText = widget<vel::Text>("KilsRewardText");
  gh->TotalRewardText = widget<vel::Text>("TotalRewardText");
  gh->HealthBar = widget<vel::Image>("HealthBar");
  gh->StaminaBar = widget<vel::Image>("StaminaBar");
  gh->ExpereinceBar = widget<vel::Image>("ExpereinceBar");
  gh->blackscreenText = &object("blackscreenText", nullptr, false);
  gh->blackscreen = &object("blackscreen", nullptr, false);
  gh->race = &object("race", nullptr, false);
  gh->ObjectiveDialog = &object("ObjectiveDialog", nullptr, false);
  gh->PauseDialog = &object("PauseDialog", nullptr, false);
  gh->CompleteDialog = &object("CompleteDialog", nullptr, false);
  gh->FailDialog = &object("FailDialog", nullptr, false);
  // The text is a child of the hidden dialog and active itself, so it appears together with the
  // dialog.
  gh->FailReasonText = &object("FailDialog/Reason", gh->FailDialog).add<vel::Text>();
  gh->PauseObjectiveText = &object("PauseDialog/ObjectiveText", gh->PauseDialog).add<vel::Text>();
  gh->FailSplash = &object("FailSplash", nullptr, false);
  gh->raceAnnouncement = &object("raceAnnouncement", nullptr, false);
  gh->NextBtn = &object("NextBtn", nullptr, false);
  gh->DamageEffect = &object("DamageEffect", nullptr, false);
  gh->skilldialoge = &object("skilldialoge", nullptr, false);
  gh->Can = &object("Can");
  gh->NotEnoughText = &object("NotEnoughText", nullptr, false);
  gh->Cave = &object("Cave");
  gh->light = &object("light");
  gh->cam1 = &object("cam1", nullptr, false);
  gh->cam2 = &object("cam2", nullptr, false);
  gh->GPSound = widget<vel::AudioSource>("GPSound");
  gh->CompleteSound = widget<vel::AudioSource>("CompleteSound");
  gh->FailSound = widget<vel::AudioSource>("FailSound");
  gh->BearAttackSound = widget<vel::AudioSource>("BearAttackSound");
  gh->DeerAttackSound = widget<vel::AudioSource>("DeerAttackSound");
  gh->FoxAttackSound = widget<vel::AudioSource>("FoxAttackSound");
  gh->PigAttackSound = widget<vel::AudioSource>("PigAttackSound");
  gh->SprintBTN = widget<vel::ControllerEvent>("SprintBTN");
  mainCamera = widget<vel::Camera>("Main Camera");
  gh->ManinCamera = mainCamera;
  // Kept in the fixture alone; the controller gets no reference to this camera.
  orbit = widget<vel::OrbitCamera>("Orbit Camera");

  // Scripted allies.
  gh->tigers = {ally("Tiger2a"), ally("Tiger2b")};
  gh->Tiger4 = {ally("Tiger4a"), ally("Tiger4b")};
  gh->level3tiger = ally("Tiger3");
  // Level 9: each young tiger's child 0 holds its waiting pose (0), turn marker (4) and turn
  // aura (5); each ibex waits hidden with its marker and behaviour off.
  for (int i = 0; i < 3; ++i) {
    vel::GameObject* tiger = ally("Tiger9_" + std::to_string(i));
    tiger->add<vel::ControllerEventListener>().setEnabled(false);
    // Six children are made so that indices 4 and 5 exist. Their parent is hidden by ally() as
    // well, so showing one of them also takes activating child 0.
    for (int j = 0; j < 6; ++j)
      object(tiger->name() + "/0/" + std::to_string(j), tiger->child(0), false);
    gh->Tigers9.push_back(tiger);
    vel::GameObject& prey = object("Ibex" + std::to_string(i), nullptr, false);
    prey.add<vel::MinimapMarker>().setEnabled(false);
    auto& enemy = prey.add<EnemyScript>();
    enemy.AnimalTyp = AnimalType::Ibex;
    enemy.setEnabled(false);
    gh->ibex.push_back(&prey);
  }
  gh->magicbuttons = &object("magicbuttons");

  // The first-run cut-scene and its tiger, resting.
  gh->cutscenetuto = &object("cutscenetuto", nullptr, false);
  gh->tigertuto = &object("tigertuto", gh->cutscenetuto);
  gh->tigertuto->add<vel::Animator>().setBool("Rest", true);
}

// Ownership of the scene passes to the engine and leaves building empty, so a later start() builds
// a fresh scene. Adjustments made before an earlier start are therefore gone, and a test must call
// build() again to repeat them.
void LevelFixture::start() {
  if (!building) build();
  engine.startScene(std::move(building));
}

// The keys are written before the start because the level's start-up picks the stored level. A
// scene already prepared with build() is used as it is.
void LevelFixture::startLevel(int n) {
  keys::write(keys::Tutorial, 1);
  keys::write(keys::CurrentLevel, n);
  start();
}

void LevelFixture::runSeconds(double seconds) {
  // Adding 0.5 rounds to the nearest frame instead of cutting off. With a step of 0.1, 0.7 / 0.1
  // comes out just under 7 and would run 6 frames; with the 0.5 it runs 7. The time must not be
  // negative, since the result is unsigned.
  const auto frames = static_cast<std::uint64_t>(seconds / engine.config().step + 0.5);
  engine.runFrames(frames);
}

std::vector<std::string> LevelFixture::analyticsNames() const {
  std::vector<std::string> names;
  // The cast is needed because this method is const while the engine is used through its non-const
  // accessor; the entries are only read, and their names are copied into the result.
  for (const auto& e : const_cast<vel::Engine&>(engine).analyticsService().entries())
    names.emplace_back(e.name);
  return names;
}

bool LevelFixture::logged(const std::string& part) const {
  return loggedCount(part) > 0;
}

// Counts lines, not occurrences: a line that contains the text twice adds one. The match is
// case-sensitive and may begin anywhere in the line.
std::size_t LevelFixture::loggedCount(const std::string& part) const {
  std::size_t n = 0;
  for (const auto& line : const_cast<vel::Engine&>(engine).logRecord().lines())
    if (line.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace level_test
