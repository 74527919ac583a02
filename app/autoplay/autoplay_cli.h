// The `autoplay` subcommand's command line (its row is in main.cpp's table).
#pragma once

#include <string>

namespace vel::autoplay {

// "A-B" or "A", with 1 <= A <= B <= 15, into first and last; false otherwise.
bool parseLevels(const std::string& text, int& first, int& last);

}  // namespace vel::autoplay
