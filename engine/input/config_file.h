// The window's configuration files (input.toml, settings.toml): read whole through the
// data-file reader, held to limits before the TOML parser sees them, replaced whole, and
// problems placed by file and line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files/data_files.h"

namespace vel::devices {

// Where the window's file `name` lives: $XDG_CONFIG_HOME/vellicor/name, or ~/.config/vellicor/name.
std::filesystem::path configPath(const std::string& name);

// Reads `file` (a regular file of at most 1 MiB) into `text`; `why` says what is wrong when
// the outcome is not `ok`.
files::Read readConfigFile(const std::filesystem::path& file, std::string& text, std::string& why);

// Replaces `file` with `text` (files::replaceFile: never through a link, flushed, renamed over),
// so a crash never leaves half a file. False, with `error` naming the file and why, when it
// cannot.
bool replaceConfigFile(const std::filesystem::path& file, const std::string& text,
                       std::string& error);

// What a configuration file may hold, so that no text can exhaust the parser's stack: a key of
// at most this many dotted parts, lists and inline tables nested at most this deep.
inline constexpr std::size_t kConfigKeyParts = 16;
inline constexpr std::size_t kConfigNesting = 32;

// Whether `text` keeps to those limits and the size limit, and holds nothing the parser cannot
// read safely (a control character; a letter beyond ASCII outside a string or a comment, where
// the parser's test for blanks fails on some); false with `why` and the `line` it is on (0:
// the whole text). Some text the parser would refuse anyway is refused here first.
bool checkConfigShape(std::string_view text, std::size_t& line, std::string& why);

// A name from a file as a message shows it: cut to its first `max` bytes with "...", control
// characters as "?", so a hostile key cannot flood or garble the log.
std::string shown(std::string_view name, std::size_t max = 60);

// Problems reported for one file: past `kConfigMessages` after `first`, the rest are counted in
// one closing line naming `name`, so a file of many faults cannot flood the log.
inline constexpr std::size_t kConfigMessages = 20;
void capMessages(std::vector<std::string>& messages, std::size_t first, const std::string& name);

}  // namespace vel::devices
