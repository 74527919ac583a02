// The window's device callbacks only queue what happened (keys, typed text, the pointer, the
// focus); no game code runs while the window polls its events. The UI input system drains the
// queue in the input phase of the next step, so a press from the window runs at the point of a
// step where the bot's and the scenario's presses run.
#pragma once

#include <vector>

struct GLFWwindow;

namespace vel::app {

struct WindowEvent {
  enum class Kind { Key, Char, Cursor, MouseButton, FocusLost };
  Kind kind = Kind::Key;
  int code = 0;    // the key or the mouse button
  int action = 0;  // press, repeat or release
  char32_t codepoint = 0;
  double x = 0, y = 0;  // the pointer, in window coordinates, when it happened
};

class WindowEvents {
 public:
  // Queues the window's events until the queue goes or `detach` is called.
  explicit WindowEvents(GLFWwindow* window);
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;

  void push(const WindowEvent& e) { events_.push_back(e); }
  const std::vector<WindowEvent>& events() const { return events_; }
  void clear() { events_.clear(); }  // keeps the room: no allocation per frame

 private:
  GLFWwindow* window_;
  std::vector<WindowEvent> events_;
};

}  // namespace vel::app
