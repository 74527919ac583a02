// Runs a shell command line for the tests that start the built executable, and collects what it
// prints.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace vel::test {

// Runs `command` through the shell and appends what it writes to standard output to `output`
// (join stderr with "2>&1" in the command where it is wanted). Returns its exit status, or -1
// when it could not be started or did not exit normally.
inline int runCommand(const std::string& command, std::string& output) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  std::array<char, 512> buf;
  while (fgets(buf.data(), buf.size(), p) != nullptr) output += buf.data();
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace vel::test
