#include "engine/services/system_opener.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "platform/log.h"

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;
#endif

namespace vel {

namespace {

bool isWeb(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

#if defined(__linux__)

// Waits for `pid` until `deadline`; true when it ended (reaped), with its status.
bool waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return true;  // not ours any more: nothing to reap
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs `program` with `args`, its output read (at most `limit` bytes) for up to two seconds;
// the child is always reaped (killed first when it overruns). False when it could not start
// or did not end well.
bool runForOutput(const char* program, std::vector<std::string> args, std::string& out) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program));
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  char buf[256];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{pipeEnds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = read(pipeEnds[0], buf, sizeof buf);
    if (n <= 0) break;
    if (out.size() < 4096) out.append(buf, static_cast<std::size_t>(n));
  }
  close(pipeEnds[0]);
  int status = 0;
  if (!waitUntil(pid, deadline, status)) {
    kill(pid, SIGKILL);
    waitUntil(pid, std::chrono::steady_clock::now() + std::chrono::seconds(1), status);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#endif

}  // namespace

#if defined(__linux__)

SystemOpener::~SystemOpener() {
  // A moment for openers still handing over (a browser already running takes the address and
  // the opener ends); one that goes on (it became the browser) is left to run on its own.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  for (const Child& c : children_) {
    int status = 0;
    waitUntil(c.pid, deadline, status);
  }
}

bool SystemOpener::canOpen(const std::string& url, std::string& why) const {
  if (isWeb(url)) return true;
  const std::string scheme = url.substr(0, url.find(':'));
  std::string handler;
  if (!runForOutput("xdg-mime", {"query", "default", "x-scheme-handler/" + scheme}, handler) ||
      handler.find_first_not_of(" \t\r\n") == std::string::npos) {
    why = "nothing on this system opens " + scheme + ": addresses";
    return false;
  }
  return true;
}

bool SystemOpener::open(const std::string& url, std::string& why) {
  reap();
  std::string address = url;
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp reports a program that cannot be run (not installed) as its result.
  const int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (err != 0) {
    why = "the system's opener (xdg-open) cannot be started";
    return false;
  }
  children_.push_back({pid, url});
  return true;
}

void SystemOpener::reap() {
  for (std::size_t i = 0; i < children_.size();) {
    int status = 0;
    const pid_t r = waitpid(children_[i].pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR)) {
      ++i;
      continue;
    }
    if (r == children_[i].pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      logWarning("links: the system could not open " + children_[i].url);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

#else

SystemOpener::~SystemOpener() = default;

bool SystemOpener::canOpen(const std::string&, std::string& why) const {
  why = "this system has no opener for addresses";
  return false;
}

bool SystemOpener::open(const std::string&, std::string& why) {
  why = "this system has no opener for addresses";
  return false;
}

void SystemOpener::reap() {}

#endif

}  // namespace vel
