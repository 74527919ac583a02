/*
 * Turns the text of an objective into a ranked list of wants, and picks from a view the place to
 * head for. Phrases found in the text select a plan; choose then walks that plan's wants in order
 * and takes the nearest match of the first want that has one. The tables are constant, and the
 * places already visited come from the caller, so nothing is remembered here between calls.
 */
#include "app/autoplay/bot/plans.h"

#include <array>

namespace vel::autoplay {

namespace {

using W = Want;

constexpr std::array kHunt = {W::MarkedAnimal, W::PreyOnMap, W::HuntingGround, W::AnimalInSight,
                              W::GoalOnMap};
// Visited checkpoints drop out in choose, so the route advances to the nearest one left, not by
// any numbering.
constexpr std::array kRoute = {W::Checkpoint,   W::ItemOnMap, W::PreyItem,
                               W::MarkedAnimal, W::PreyOnMap, W::AnimalInSight};
constexpr std::array kCoins = {W::Coin,          W::ItemOnMap,     W::MarkedAnimal, W::PreyOnMap,
                               W::HuntingGround, W::AnimalInSight, W::GoalOnMap};
constexpr std::array kCarry = {W::GoalOnMap,    W::PreyItem,  W::ItemOnMap,
                               W::MarkedAnimal, W::PreyOnMap, W::AnimalInSight};
// The marker leads until its place counts as visited; the goal in sight is not filtered that way
// and can still be aimed at.
constexpr std::array kGoal = {W::GoalOnMap, W::GoalInSight,   W::MarkedAnimal,
                              W::PreyOnMap, W::HuntingGround, W::AnimalInSight};
// The race: be first over the finish line; if the race is over, the prey is what is left.
constexpr std::array kRace = {W::FinishLine, W::MarkedAnimal,  W::AnimalInSight,
                              W::PreyOnMap,  W::HuntingGround, W::GoalOnMap};
// The hand-over: each tiger in turn takes the prey marked for it; the eyes follow the animal
// that answers the stick.
constexpr std::array kHandOver = {W::MarkedAnimal, W::PreyOnMap, W::AnimalInSight, W::GoalOnMap};

// Hunt stays first because plan falls back on entry 0.
const std::array<Plan, 7> kPlans = {{
    {PlanKind::Hunt, "hunt", kHunt},
    {PlanKind::Route, "checkpoint route", kRoute},
    {PlanKind::Coins, "coins", kCoins},
    {PlanKind::Carry, "carry home", kCarry},
    {PlanKind::Goal, "reach the goal", kGoal},
    {PlanKind::Race, "race", kRace},
    {PlanKind::HandOver, "hand-over", kHandOver},
}};

// Words of an objective that name its kind, tried in order.
struct Key {
  std::string_view words;
  PlanKind kind;
};
// The first phrase found wins, so a text with both "coins" and "checkpoint" gives the coins plan.
// Matching is case-sensitive: "race" alone does not select the race.
constexpr std::array<Key, 8> kKeys = {{
    {"coins", PlanKind::Coins},
    {"markers along", PlanKind::Route},
    {"checkpoint", PlanKind::Route},
    {"carry", PlanKind::Carry},
    {"trail it opens", PlanKind::Goal},
    {"young tigers", PlanKind::HandOver},
    {"Race", PlanKind::Race},
    {"Follow the old", PlanKind::Race},
}};

float flatDistanceSq(Vec3 a, Vec3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Map markers answer these wants and thingWanted answers the others; a want missing from both
// switches would never match, without any error.
bool markerWanted(Want w, MarkerKind k) {
  switch (w) {
    case W::PreyOnMap:
      return k == MarkerKind::Prey;
    case W::HuntingGround:
      return k == MarkerKind::Ground;
    case W::Checkpoint:
      return k == MarkerKind::Checkpoint;
    case W::ItemOnMap:
      return k == MarkerKind::Item;
    case W::GoalOnMap:
      return k == MarkerKind::Goal;
    default:
      return false;
  }
}

bool thingWanted(Want w, const SeenThing& t) {
  switch (w) {
    case W::MarkedAnimal:
      return t.kind == ThingKind::Animal && t.marked;
    case W::AnimalInSight:
      return t.kind == ThingKind::Animal;
    case W::Coin:
      return t.kind == ThingKind::Coin;
    case W::PreyItem:
      return t.kind == ThingKind::Prey;
    case W::GoalInSight:
      return t.kind == ThingKind::Goal;
    case W::FinishLine:
      return t.kind == ThingKind::Finish;
    default:
      return false;
  }
}

}  // namespace

std::string_view nameOf(Want want) {
  // Indexed by the numeric value of Want, so the names must keep the order of its enumerators.
  static constexpr std::array<std::string_view, 11> kNames = {
      "marked animal", "prey on the map", "hunting ground",  "animal in sight", "checkpoint",
      "coin",          "prey item",       "item on the map", "goal on the map", "goal in sight",
      "finish line"};
  const auto i = static_cast<std::size_t>(want);
  return i < kNames.size() ? kNames[i] : "?";
}

const Plan& plan(PlanKind kind) {
  for (const Plan& p : kPlans)
    if (p.kind == kind) return p;
  return kPlans[0];
}

const Plan& planFor(std::string_view objective) {
  for (const Key& k : kKeys)
    if (objective.find(k.words) != std::string_view::npos) return plan(k.kind);
  // An empty objective also ends here, as when play starts before a briefing was read.
  return plan(PlanKind::Hunt);
}

// Within two units on the ground, height ignored: offsets of 1 and 1.5 give 3.25, under 4, so the
// place counts as visited.
bool Visited::near(Vec3 p) const {
  for (const Vec3& v : places)
    if (flatDistanceSq(v, p) < 2.0f * 2.0f) return true;
  return false;
}

Aim choose(const Plan& plan, const View& view, const Visited& visited) {
  // Rank beats distance: under the coins plan a coin 50 units away is chosen over a marked animal
  // 3 units away.
  for (Want w : plan.wants) {
    Aim best;
    float bestD = 0;
    auto consider = [&](Vec3 at, bool animal) {
      const float d = flatDistanceSq(at, view.me);
      // On equal distance the earlier candidate stays.
      if (best.has && d >= bestD) return;
      best = {true, at, animal, w};
      bestD = d;
    };
    for (const SeenThing& t : view.things)
      if (thingWanted(w, t)) consider(t.position, t.kind == ThingKind::Animal);
    // Only markers are checked against the visited places; things in sight stay eligible however
    // often they were approached.
    for (const SeenMarker& m : view.markers)
      if (markerWanted(w, m.kind) && !visited.near(m.position)) consider(m.position, false);
    if (best.has) return best;
  }
  return {};
}

}  // namespace vel::autoplay
