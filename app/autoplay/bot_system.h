// The bot as one of the engine's systems: it runs in the input phase at the start of every
// frame, before the input devices are latched, as a player's hands would move before the frame
// reads them. The engine owns it; the runner keeps a reference to steer and read it.
#pragma once

#include "app/autoplay/bot/bot.h"
#include "app/autoplay/hands.h"
#include "engine/engine.h"
#include "engine/engine_system.h"

namespace vel::autoplay {

class BotSystem : public EngineSystem {
 public:
  explicit BotSystem(Engine& engine) : hands(engine), bot(engine, hands) {}
  std::string_view name() const override { return "bot"; }
  SystemPhase phase() const override { return SystemPhase::Input; }
  void run(Engine&) override {
    if (on) bot.tick();
  }

  // Adds a bot to the engine's systems and returns it.
  static BotSystem& addTo(Engine& engine) {
    auto system = std::make_unique<BotSystem>(engine);
    BotSystem& added = *system;
    engine.addSystem(std::move(system));
    return added;
  }

  Hands hands;
  Bot bot;
  bool on = true;  // false: the bot's hands rest (the monkey takes turns with it)
};

}  // namespace vel::autoplay
