// The bot and the monkey against the real scenes: the bot plays the whole game from a fresh
// profile through the controls; what it sees is what is on screen; the monkey's rules catch a
// broken game and its runs replay from their seed.
#include "app/autoplay/autoplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay/autoplay_cli.h"
#include "app/autoplay/bot/plans.h"
#include "app/autoplay/bot_system.h"
#include "app/autoplay/eyes.h"
#include "app/autoplay/hands.h"
#include "app/autoplay/monkey.h"
#include "app/autoplay/session.h"
#include "engine/profile/profile_stores.h"
#include "game/play/gameplay_handler_script.h"
#include "game/profile/profile_keys.h"
#include "platform/components/button.h"
#include "platform/components/camera.h"
#include "platform/components/joystick.h"
#include "platform/components/mesh_renderer.h"
#include "platform/components/minimap_marker.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace vel::autoplay {
namespace {

std::unique_ptr<Session> quietSession(const std::string& profile = {}) {
  SessionOptions so;
  so.scenesDir = VELLICOR_SCENES_DIR;
  so.profilePath = profile;
  so.quiet = true;
  std::string error;
  auto s = Session::open(so, error);
  EXPECT_NE(s, nullptr) << error;
  return s;
}

TEST(Autoplay, PlaysEveryLevelFromAFreshProfileToItsCompleteDialog) {
  auto session = quietSession();
  // Every warning of the game, heard beside the session's own count of errors.
  std::vector<std::string> warnings;
  auto& log = session->engine().logRecord();
  const auto previous = log.listener;
  log.listener = [previous, &warnings](std::string_view line, vel::LogLevel level) {
    if (previous) previous(line, level);
    if (level == vel::LogLevel::Warning) warnings.emplace_back(line);
  };
  AutoplayOptions options;
  std::ostringstream out;
  const RunResult r = playLevels(*session, options, out);
  log.listener = previous;

  EXPECT_EQ(r.completed, 15) << out.str();
  EXPECT_EQ(session->errorLines(), 0u) << session->firstError();
  // A whole game by the controls writes no warning (a pick that ends level 6 once started a
  // sequence on the hidden animal).
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  // One report line per level, in order, in the documented form.
  std::istringstream lines(out.str());
  int level = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("level ", 0) == 0) {
      ++level;
      EXPECT_TRUE(std::regex_match(
          line, std::regex("level " + std::to_string(level) +
                           R"(: complete in \d+\.\d s game time, kills \d+/\d+, cash [+-]\d+)")))
          << line;
    }
  EXPECT_EQ(level, 15) << out.str();
  EXPECT_EQ(keys::read(keys::totalLevels), 15);
  EXPECT_EQ(keys::read(keys::CurrentLevel), 16);
  EXPECT_GT(keys::read(keys::Cash), 0);
  // The first run went through the tutorial prompts; the name panel was filled in later.
  EXPECT_EQ(keys::read(keys::Tutorial), 1);
  EXPECT_EQ(keys::read(keys::Name), "Vellicor Bot");
  EXPECT_EQ(keys::read(keys::Flag), 2);
  EXPECT_GT(keys::read(keys::HealthAttribute), 1);  // upgrades bought with the earnings
  EXPECT_EQ(keys::read(keys::busStatusKey(3)), 1);  // and an animal
  EXPECT_GT(r.presses, 15u);  // at least each level's briefing was confirmed by a press
}

TEST(Autoplay, PlaysARangeOfLevelsAndStopsAfterItsLastKeepingTheProfileFile) {
  test::TempDir dir("vellicor-autoplay");
  const std::filesystem::path file = dir.path() / "profile.db";
  {
    auto session = quietSession(file.string());
    AutoplayOptions options;
    options.first = 7;
    options.last = 8;
    std::ostringstream out;
    const RunResult r = playLevels(*session, options, out);
    EXPECT_EQ(r.asked, 2);
    EXPECT_EQ(r.completed, 2) << out.str();
    EXPECT_EQ(out.str().find("level 6:"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("level 9:"), std::string::npos) << out.str();
  }
  std::string error;
  auto stored = SqliteProfileStore::open(file, error);
  ASSERT_NE(stored, nullptr) << error;
  EXPECT_EQ(stored->getInt(keys::CurrentLevel.name, 0), 9);
  EXPECT_EQ(stored->getInt(keys::totalLevels.name, 0), 9);
}

TEST(Autoplay, SpendsEarningsInTheShopsThroughTheirControls) {
  // A player with savings: the first shop visit buys the next animal and the next skill.
  auto session = quietSession();
  keys::write(keys::Cash, 1500);
  keys::write(keys::Diamond, 60);
  AutoplayOptions options;
  options.last = 1;
  std::ostringstream out;
  const RunResult r = playLevels(*session, options, out);
  EXPECT_EQ(r.completed, 1) << out.str();
  EXPECT_EQ(keys::read(keys::busStatusKey(3)), 1);
  EXPECT_EQ(keys::read(keys::SelectedBus), 3);
  EXPECT_EQ(keys::read(keys::skillLockedKey(1)), 1);
  EXPECT_EQ(keys::read(keys::Diamond), 60 - 50 + 4);  // and two kills' diamonds
  EXPECT_EQ(session->errorLines(), 0u) << session->firstError();
}

TEST(Autoplay, ObjectiveTextsChooseTheirPlans) {
  struct Case {
    const char* objective;
    PlanKind kind;
  };
  const Case cases[] = {
      {"Winter is near. Gather 10 coins along the trail and find the power stone.",
       PlanKind::Coins},
      {"Follow the markers along the ridge to the prey, or hunt the two sheep.", PlanKind::Route},
      {"Hunt the two wild pigs and carry the prey back to the den.", PlanKind::Carry},
      {"Hunt a moose of the highlands, then follow the trail it opens to the hidden valley.",
       PlanKind::Goal},
      {"Catch the deer, then let the three young tigers take the ibex one by one.",
       PlanKind::HandOver},
      {"Follow the old white tiger to the meadow and catch the two foxes.", PlanKind::Race},
      {"Two bears roam your land.", PlanKind::Hunt},
      {"", PlanKind::Hunt},
  };
  for (const Case& c : cases) EXPECT_EQ(planFor(c.objective).kind, c.kind) << c.objective;
}

TEST(Autoplay, ThePlanGoesForTheFirstWantOnScreenAndSkipsPlacesReached) {
  View v;
  v.steering = true;
  v.me = {0, 0, 0};
  v.markers = {{{0, 0, 50}, MarkerKind::Goal}, {{0, 0, 10}, MarkerKind::Goal}};
  v.things = {{{3, 0, 0}, ThingKind::Animal, false}, {{0, 0, 20}, ThingKind::Coin, false}};
  Visited visited;

  Aim a = choose(plan(PlanKind::Coins), v, visited);
  ASSERT_TRUE(a.has);
  EXPECT_EQ(a.want, Want::Coin);
  a = choose(plan(PlanKind::Goal), v, visited);
  EXPECT_EQ(a.want, Want::GoalOnMap);
  EXPECT_FLOAT_EQ(a.at.z, 10);  // the nearer goal
  visited.add({0, 0, 10.5f});
  a = choose(plan(PlanKind::Goal), v, visited);
  EXPECT_FLOAT_EQ(a.at.z, 50);  // the reached one is done with
  // Hunting: no marked animal, no prey on the map: any animal in sight, to be bitten.
  a = choose(plan(PlanKind::Hunt), v, visited);
  EXPECT_EQ(a.want, Want::AnimalInSight);
  EXPECT_TRUE(a.animal);
}

// Set-up of a test that starts in the level: past the tutorial, level 1 chosen.
void pastTheMenus() {
  keys::write(keys::Tutorial, 1);
  keys::write(keys::CurrentLevel, 1);
}

TEST(Autoplay, TheEyesSeeOnlyWhatIsOnScreen) {
  auto session = quietSession();
  pastTheMenus();
  std::string error;
  ASSERT_TRUE(session->engine().loadSceneNow("Tiger Scene", error)) << error;
  session->engine().runFrames(6 * 60);  // the opening text has typed and shows its Skip
  View v;
  look(session->engine(), v);
  // Before the briefing: the opening text with its Skip control; no play controls, no stick.
  EXPECT_NE(v.button("SkipButton"), nullptr);
  EXPECT_EQ(v.button("AttackButton"), nullptr);
  EXPECT_EQ(v.button("OkButton"), nullptr);
  EXPECT_FALSE(v.steering);

  // A control that is shown but not interactable is not offered.
  auto* skip = v.button("SkipButton");
  skip->interactable = false;
  look(session->engine(), v);
  EXPECT_EQ(v.button("SkipButton"), nullptr);
  skip->interactable = true;

  Hands hands(session->engine());
  ASSERT_TRUE(hands.press(*skip));
  session->engine().runFrames(10 * 60);  // the briefing comes and types its objective
  look(session->engine(), v);
  ASSERT_NE(v.button("OkButton"), nullptr);
  EXPECT_TRUE(v.showsText("Objective"));
  ASSERT_TRUE(hands.press(*v.button("OkButton")));
  session->engine().frame();
  look(session->engine(), v);
  EXPECT_TRUE(v.steering);
  EXPECT_NE(v.button("AttackButton"), nullptr);
  // Level 1 marks both its prey, the rabbit and the fox: two prey dots on the map, and both
  // in sight, marked.
  int prey = 0;
  for (const SeenMarker& m : v.markers) prey += m.kind == MarkerKind::Prey;
  EXPECT_EQ(prey, 2);
  int marked = 0;
  for (const SeenThing& t : v.things) marked += t.kind == ThingKind::Animal && t.marked;
  EXPECT_EQ(marked, 2);
}

// Level 1 in play: the opening text skipped and the briefing confirmed through the controls.
void intoLevelOne(Session& session) {
  pastTheMenus();
  std::string error;
  ASSERT_TRUE(session.engine().loadSceneNow("Tiger Scene", error)) << error;
  Hands hands(session.engine());
  View v;
  session.engine().runFrames(6 * 60);
  look(session.engine(), v);
  ASSERT_NE(v.button("SkipButton"), nullptr);
  ASSERT_TRUE(hands.press(*v.button("SkipButton")));
  session.engine().runFrames(10 * 60);
  look(session.engine(), v);
  ASSERT_NE(v.button("OkButton"), nullptr);
  ASSERT_TRUE(hands.press(*v.button("OkButton")));
  session.engine().frame();
}

TEST(Autoplay, ThePlayersEyeSeesWhatTheCameraShowsAndWhatTheMinimapDraws) {
  auto session = quietSession();
  ASSERT_NO_FATAL_FAILURE(intoLevelOne(*session));
  Engine& engine = session->engine();
  PlayerEye eye(engine);
  View v;
  eye.look(v);
  ASSERT_TRUE(v.steering);
  // The rabbit far ahead, on the screen and marked by its dot, seen where it stands (to a
  // pixel's worth).
  GameObject* rabbit = nullptr;
  float ahead = 0;
  for (Component* c : engine.scene()->componentsOf(MinimapMarker::bindings())) {
    if (!static_cast<MinimapMarker*>(c)->shown() || c->object().get("EnemyScript") == nullptr)
      continue;
    const float d = (c->object().position() - v.me).dot(v.facing);
    if (d > ahead) ahead = d, rabbit = &c->object();
  }
  ASSERT_NE(rabbit, nullptr);
  ASSERT_GT(ahead, 20);
  auto seenAt = [&](Vec3 p) -> const SeenThing* {
    for (const SeenThing& t : v.things) {
      const float dx = t.position.x - p.x, dz = t.position.z - p.z;
      if (t.kind == ThingKind::Animal && dx * dx + dz * dz < 0.5f * 0.5f) return &t;
    }
    return nullptr;
  };
  auto dotAt = [&](Vec3 p) {
    for (const SeenMarker& m : v.markers) {
      const float dx = m.position.x - p.x, dz = m.position.z - p.z;
      if (m.kind == MarkerKind::Prey && dx * dx + dz * dz < 0.01f) return true;
    }
    return false;
  };
  ASSERT_NE(seenAt(rabbit->position()), nullptr);
  EXPECT_TRUE(seenAt(rabbit->position())->marked);
  EXPECT_TRUE(dotAt(rabbit->position()));
  // A tree of the scene moved in between hides it; its dot stays.
  GameObject* tree = nullptr;
  for (Component* c : engine.scene()->componentsOf(MeshRenderer::bindings()))
    if (c->object().name() == "Tree0") tree = &c->object();
  ASSERT_NE(tree, nullptr);
  const Vec3 treeWas = tree->position();
  Vec3 between = (Camera::current()->object().position() + rabbit->position()) * 0.5f;
  between.y = treeWas.y;
  tree->setPosition(between);
  eye.look(v);
  EXPECT_EQ(seenAt(rabbit->position()), nullptr);
  EXPECT_TRUE(dotAt(rabbit->position()));
  tree->setPosition(treeWas);
  eye.look(v);
  ASSERT_NE(seenAt(rabbit->position()), nullptr);
  // Controls come with their places on the screen, and a click there presses them.
  const SeenButton* pause = nullptr;
  for (const SeenButton& b : v.buttons)
    if (b.name == "PauseButton") pause = &b;
  ASSERT_NE(pause, nullptr);
  EXPECT_GT(pause->x, 0);
  EXPECT_LT(pause->x, kScreenWidth);
  Hands hands(engine);
  EXPECT_FALSE(hands.clickAt(kScreenWidth / 2, kScreenHeight / 2));  // the world: no control
  ASSERT_TRUE(hands.clickAt(pause->x, pause->y));
  engine.frame();
  eye.look(v);
  EXPECT_TRUE(v.showsText("Paused"));
  ASSERT_NE(v.button("ResumeButton"), nullptr);
  for (const SeenButton& b : v.buttons)
    if (b.name == "ResumeButton") {
      ASSERT_TRUE(hands.clickAt(b.x, b.y));
    }
  engine.frame();

  // The view turned round: the rabbit is behind the camera, only its dot is left.
  GameObject& camera = Camera::current()->object();
  camera.setRotation(Quat::fromEuler({0, 180, 0}) * camera.rotation());
  eye.look(v);
  EXPECT_EQ(seenAt(rabbit->position()), nullptr);
  EXPECT_TRUE(dotAt(rabbit->position()));
  // Far away, its dot sits on the map's edge, in its direction.
  rabbit->setPosition(v.me + Vec3{200, 0, 10});
  eye.look(v);
  EXPECT_TRUE(dotAt(v.me + Vec3{kMinimapRange, 0, kMinimapRange / 20}));
  EXPECT_FALSE(dotAt(rabbit->position()));
}

TEST(Autoplay, TheHandicappedBotActsOnWhatItSawAQuarterSecondBefore) {
  auto session = quietSession();
  ASSERT_NO_FATAL_FAILURE(intoLevelOne(*session));
  Engine& engine = session->engine();
  BotSystem& player = BotSystem::addTo(engine);
  player.bot.handicap({});
  // The cub's place at the start of each frame.
  std::vector<Vec3> at = {scene::find<Joystick>()->animal->position()};
  int checked = 0;
  for (int k = 0; k < 180; ++k) {
    engine.frame();
    const View& v = player.bot.view();
    if (k < 15) {
      EXPECT_FALSE(v.steering) << "nothing seen long enough ago at frame " << k;
    }
    if (v.steering) {
      // Seen at the start of a frame at least 15 frames back (the bot looks every third).
      bool found = false;
      for (int j = k - 19; j <= k - 15; ++j)
        if (j >= 0 && at[static_cast<std::size_t>(j)].x == v.me.x &&
            at[static_cast<std::size_t>(j)].z == v.me.z)
          found = true;
      EXPECT_TRUE(found) << "frame " << k;
      ++checked;
    }
    at.push_back(scene::find<Joystick>()->animal->position());
  }
  EXPECT_GT(checked, 150);
  // The bot walked meanwhile, so what it saw was not the present.
  EXPECT_GT((at.back() - at[at.size() - 30]).dot(at.back() - at[at.size() - 30]), 1.0f);
}

TEST(Autoplay, TheHandicappedBotsRunFollowsFromItsSeed) {
  auto run = [](std::uint32_t seed) {
    auto session = quietSession();
    AutoplayOptions options;
    options.human = true;
    options.seed = seed;
    options.first = options.last = 1;
    std::ostringstream out;
    const RunResult r = playLevels(*session, options, out);
    EXPECT_EQ(r.completed, 1) << out.str();
    return out.str();
  };
  const std::string once = run(4);
  EXPECT_EQ(run(4), once);
  EXPECT_NE(run(5), once);  // another seed aims otherwise, so the level takes another time
}

TEST(Autoplay, TheMonkeysRulesCatchABrokenGame) {
  test::TempDir dir("vellicor-monkey");
  auto session = quietSession((dir.path() / "profile.db").string());
  pastTheMenus();
  std::string error;
  ASSERT_TRUE(session->engine().loadSceneNow("Tiger Scene", error)) << error;
  session->engine().frame();

  Invariants fine;
  fine.check(*session, true);
  EXPECT_EQ(fine.broken, "");

  struct Case {
    void (*breakIt)();
    void (*mendIt)();
    const char* says;
  };
  const Case cases[] = {
      {[] { keys::write(keys::Cash, -1); }, [] { keys::write(keys::Cash, 0); }, "cash is -1"},
      {[] { keys::write(keys::Diamond, -3); }, [] { keys::write(keys::Diamond, 0); },
       "diamonds are -3"},
      {[] { keys::write(keys::totalLevels, 16); }, [] { keys::write(keys::totalLevels, 1); },
       "\"totalLevels\" is 16"},
      {[] { keys::write(keys::CurrentLevel, 0); }, [] { keys::write(keys::CurrentLevel, 1); },
       "\"CurrentLevel\" is 0"},
      {[] {
         auto* lc = scene::find<GameplayHandlerScript>();
         show(lc->PauseDialog);
         show(lc->FailDialog);
       },
       [] {
         auto* lc = scene::find<GameplayHandlerScript>();
         hide(lc->PauseDialog);
         hide(lc->FailDialog);
       },
       "dialogs shown at once: pause fail"},
      {[] { logWarning("only a warning"); }, [] {}, ""},
      {[] { log("a fault", LogLevel::Error); }, [] {}, "an error line in the log: a fault"},
  };
  for (const Case& c : cases) {
    c.breakIt();
    Invariants rules;
    rules.check(*session, false);
    EXPECT_EQ(rules.broken, c.says);
    c.mendIt();
  }
}

TEST(Autoplay, AMonkeyRunReplaysFromItsSeed) {
  auto run = [](std::uint32_t seed) {
    test::TempDir dir("vellicor-monkey");
    auto session = quietSession((dir.path() / "profile.db").string());
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(session->engine().loadSceneNow("Loading", error)) << error;
    return monkeyAround(*session, seed, 120, out);
  };
  const MonkeyResult a = run(7), b = run(7), c = run(8);
  EXPECT_EQ(a.steps, 7200u);
  EXPECT_GT(a.presses, 10u);
  EXPECT_EQ(a.presses, b.presses);
  EXPECT_EQ(a.sceneChanges, b.sceneChanges);
  EXPECT_EQ(a.clockChanges, b.clockChanges);
  EXPECT_EQ(a.broken, b.broken);
  EXPECT_NE(a.presses * 1000 + a.clockChanges, c.presses * 1000 + c.clockChanges);
}

TEST(Autoplay, TheLevelRangeIsReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  };
  const Case cases[] = {{"1-15", true, 1, 15}, {"7", true, 7, 7},    {"3-3", true, 3, 3},
                        {"0-3", false, 0, 0},  {"5-4", false, 0, 0}, {"1-16", false, 0, 0},
                        {"a-b", false, 0, 0},  {"2-", false, 0, 0},  {"", false, 0, 0},
                        {"1-2-3", false, 0, 0}};
  for (const Case& c : cases) {
    int first = 0, last = 0;
    EXPECT_EQ(parseLevels(c.text, first, last), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(last, c.last) << c.text;
    }
  }
}

}  // namespace
}  // namespace vel::autoplay
