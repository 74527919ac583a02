// The player's settings file, `$XDG_CONFIG_HOME/vellicor/settings.toml` (or
// ~/.config/vellicor/settings.toml): what engine/settings/player_settings.h holds, in TOML with
// comments. Only the window reads and writes it. A file that does not parse, a value of the
// wrong kind and an unknown key are reported with the file's line and the key, and the defaults
// stand in for what was wrong; numbers outside their range are clamped into it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/player_settings.h"

namespace vel::app {

std::filesystem::path settingsPath();

// The file's text for `s`, with comments.
std::string settingsFileText(const PlayerSettings& s);

// Reads settings from a file's text; `name` is used in messages.
PlayerSettings parseSettings(std::string_view text, const std::string& name,
                             std::vector<std::string>& messages);

// Reads `file`; a missing one is written with the defaults first.
PlayerSettings loadSettings(const std::filesystem::path& file, std::vector<std::string>& messages);

// Writes `s` to `file` through a temporary file renamed over it; false with `error` if not.
bool saveSettings(const std::filesystem::path& file, const PlayerSettings& s, std::string& error);

}  // namespace vel::app
