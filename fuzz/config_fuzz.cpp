// The window's configuration files on any bytes: the input is read as input.toml and as
// settings.toml. Either read never crashes, and what the game would write back from what it
// read reads again as the same, with nothing to report (else the run aborts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/settings_file.h"
#include "engine/input/input_bindings.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> messages;
  const vel::devices::Bindings b = vel::devices::parseBindings(text, "input.toml", messages);
  std::vector<std::string> again;
  const vel::devices::Bindings back =
      vel::devices::parseBindings(vel::devices::bindingsFileText(b), "input.toml", again);
  require(again.empty());
  require(back.keys == b.keys && back.pad == b.pad);
  require(back.mouseSensitivity == b.mouseSensitivity && back.stickDeadZone == b.stickDeadZone &&
          back.invertMouseY == b.invertMouseY);

  messages.clear();
  const vel::PlayerSettings s = vel::app::parseSettings(text, "settings.toml", messages);
  again.clear();
  require(vel::app::parseSettings(vel::app::settingsFileText(s), "settings.toml", again) == s);
  require(again.empty());
  return 0;
}
