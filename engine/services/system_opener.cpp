#include "engine/services/system_opener.h"

#if defined(__linux__)
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vel {

#if defined(__linux__)

bool openWithSystem(const std::string& url) {
  // Built before forking: between fork and exec the child may only make plain system calls.
  char program[] = "xdg-open";
  std::string address = url;
  char* argv[] = {program, address.data(), nullptr};

  // Two forks: the middle child exits at once and is reaped here, so the opener is adopted
  // by init and never lingers as a zombie of the game, and the game does not wait for it.
  pid_t middle = fork();
  if (middle < 0) return false;
  if (middle == 0) {
    pid_t opener = fork();
    if (opener == 0) {
      execvp(program, argv);
      _exit(127);
    }
    _exit(opener < 0 ? 1 : 0);
  }
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(middle, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#else

bool openWithSystem(const std::string&) {
  return false;
}

#endif

}  // namespace vel
