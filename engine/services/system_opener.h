// Hands an address to the desktop's opener (the window build's links).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vel {

// The desktop's opener (`xdg-open`), started without a shell (the address travels as one
// argument) and without waiting for it. Every opener started is a child of the game and is
// reaped here: `reap` collects those that have ended (each frame), and the destructor gives
// the rest a moment, so none lingers as a zombie.
class SystemOpener {
 public:
  SystemOpener() = default;
  SystemOpener(const SystemOpener&) = delete;
  SystemOpener& operator=(const SystemOpener&) = delete;
  ~SystemOpener();

  // Whether the desktop has an application for the address's kind: web addresses need only
  // the opener; any other scheme (a store's) needs a handler registered for it (asked of
  // `xdg-mime`). When not, `why` says so in a few words.
  bool canOpen(const std::string& url, std::string& why) const;
  // Starts the opener for `url`; false (with `why`) when it cannot be started.
  bool open(const std::string& url, std::string& why);
  // Collects the openers that have ended; each that failed is written to the log once.
  void reap();
  // Openers started and not yet reaped.
  std::size_t running() const { return children_.size(); }

 private:
  struct Child {
    pid_t pid;
    std::string url;
  };
  std::vector<Child> children_;
};

}  // namespace vel
