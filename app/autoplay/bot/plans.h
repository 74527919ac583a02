// The bot's plans, one per kind of objective. A plan is an ordered list of wants: on every look
// the bot takes the first want that the screen offers something for (a marked animal, a coin
// in sight, a checkpoint on the map, ...) and goes for the nearest such thing.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/autoplay/eyes.h"

namespace vel::autoplay {

enum class Want {
  MarkedAnimal,   // an animal with its marker on: the current prey
  PreyOnMap,      // a prey marker out of sight: head for it
  HuntingGround,  // a marked hunting ground: head for it
  AnimalInSight,  // any live wild animal in sight
  Checkpoint,     // the next checkpoint of a route on the map
  Coin,           // a coin in sight
  PreyItem,       // a prey item lying in sight (walk over it and pick it up)
  ItemOnMap,      // a marked item (a prey item, a power stone, a plant)
  GoalOnMap,      // a goal marker (a den, a meeting place, a trail)
  GoalInSight,    // a goal in sight
  FinishLine,     // a race's finish line in sight
};

// The want's name, for the trace ("marked animal", "coin", ...).
std::string_view nameOf(Want want);

enum class PlanKind { Hunt, Route, Coins, Carry, Goal, Race, HandOver };

struct Plan {
  PlanKind kind;
  std::string_view name;
  std::span<const Want> wants;
};

// The plan for an objective text: the first plan whose key words the text holds, else hunting.
const Plan& planFor(std::string_view objective);
const Plan& plan(PlanKind kind);

// Where to go next.
struct Aim {
  bool has = false;
  Vec3 at;
  bool animal = false;  // bite it when in reach
  Want want = Want::MarkedAnimal;
};

// Places the bot has reached: markers there are done with (a marked area stays marked after
// the bot got there; it then looks for what the area holds).
struct Visited {
  std::vector<Vec3> places;
  bool near(Vec3 p) const;
  void add(Vec3 p) { places.push_back(p); }
};

Aim choose(const Plan& plan, const View& view, const Visited& visited);

}  // namespace vel::autoplay
