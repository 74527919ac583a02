#include "app/window/window_events.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace vel::app {

namespace {

WindowEvents* queueOf(GLFWwindow* w) {
  return static_cast<WindowEvents*>(glfwGetWindowUserPointer(w));
}

// Where the pointer is as the event happens (a click is where the pointer was then).
WindowEvent at(GLFWwindow* w, WindowEvent::Kind kind) {
  WindowEvent e;
  e.kind = kind;
  glfwGetCursorPos(w, &e.x, &e.y);
  return e;
}

void onKey(GLFWwindow* w, int key, int, int action, int) {
  if (WindowEvents* q = queueOf(w)) q->push({WindowEvent::Kind::Key, key, action});
}

void onChar(GLFWwindow* w, unsigned int codepoint) {
  if (WindowEvents* q = queueOf(w))
    q->push({WindowEvent::Kind::Char, 0, 0, static_cast<char32_t>(codepoint)});
}

void onCursor(GLFWwindow* w, double, double) {
  if (WindowEvents* q = queueOf(w)) q->push(at(w, WindowEvent::Kind::Cursor));
}

void onMouse(GLFWwindow* w, int button, int action, int) {
  if (WindowEvents* q = queueOf(w)) {
    WindowEvent e = at(w, WindowEvent::Kind::MouseButton);
    e.code = button;
    e.action = action;
    q->push(e);
  }
}

void onFocus(GLFWwindow* w, int focused) {
  if (WindowEvents* q = queueOf(w); q != nullptr && focused == GLFW_FALSE)
    q->push({WindowEvent::Kind::FocusLost});
}

}  // namespace

WindowEvents::WindowEvents(GLFWwindow* window) : window_(window) {
  events_.reserve(64);
  glfwSetWindowUserPointer(window_, this);
  glfwSetKeyCallback(window_, onKey);
  glfwSetMouseButtonCallback(window_, onMouse);
  glfwSetWindowFocusCallback(window_, onFocus);
  glfwSetCharCallback(window_, onChar);
  glfwSetCursorPosCallback(window_, onCursor);
}

// The window outlives the queue (it is destroyed after the run): its callbacks find no queue.
WindowEvents::~WindowEvents() {
  glfwSetWindowUserPointer(window_, nullptr);
}

}  // namespace vel::app
