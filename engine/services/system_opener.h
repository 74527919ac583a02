// Hands an address to the desktop's opener (the window build's links).
#pragma once

#include <string>

namespace vel {

// Starts the system's opener for `url` without waiting for it and without a shell: the
// address travels as one argument. Returns false when the opener could not be started.
bool openWithSystem(const std::string& url);

}  // namespace vel
