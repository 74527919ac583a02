// What the window tells the player over the game, whatever the scene shows: a profile that is
// not being saved, a scene that cannot be loaded, a UI font that is missing. They are drawn with
// the renderer's built-in text, which needs no font file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel::app {

// `text` broken at spaces into lines of at most `columns` characters (a longer word is cut).
std::vector<std::string> wrapNotice(std::string_view text, std::size_t columns);

// The first of `candidates` that is a regular file; empty when none is, with `missing` saying
// which font is missing, where it was looked for and which package brings it.
std::filesystem::path findUiFont(const std::vector<std::filesystem::path>& candidates,
                                 std::string& missing);

}  // namespace vel::app
