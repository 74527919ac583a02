// The window's configuration files (input.toml, settings.toml): read whole, replaced whole, and
// parse errors placed by file and line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vel::devices {

// Where the window's file `name` lives: $XDG_CONFIG_HOME/vellicor/name, or ~/.config/vellicor/name.
std::filesystem::path configPath(const std::string& name);

// The whole text of `file`, or none when it cannot be read.
std::optional<std::string> readConfigFile(const std::filesystem::path& file);

// Writes `text` beside `file` and renames it over (creating the folder), so a crash never leaves
// half a file. False, with `error` saying what failed, when it cannot.
bool replaceConfigFile(const std::filesystem::path& file, const std::string& text,
                       std::string& error);

}  // namespace vel::devices
