/*
 * Turns pointer, key and text input into button presses, a stick deflection and edited text, by
 * searching the layout last given to refresh(). hit() is the one test of what lies under a point:
 * the pointer calls use it directly, and reachable() uses it at button centres to find what keys
 * may focus. The remembered controls are raw pointers into the scene, so refresh() has to run
 * after a layout update, before other calls follow them. Presses end in press(), text changes in
 * InputField::type().
 */
#include "engine/ui/ui_interaction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/ui/ui_press.h"
#include "platform/components/button.h"
#include "platform/components/controller_event.h"
#include "platform/components/image.h"
#include "platform/components/input_field.h"
#include "platform/components/joystick.h"
#include "platform/object.h"
#include "platform/utf8.h"

namespace vel {

namespace {

// The controls that close or leave a screen, pressed by Esc or the east button.
constexpr std::string_view kBackNames[] = {"BackButton", "CloseButton", "ResumeButton"};

bool isBack(const GameObject& o) {
  for (std::string_view n : kBackNames)
    if (o.name() == n) return true;
  return false;
}

// A disabled component counts as absent, so hit() goes on to the next kind of component on the
// same object.
template <class T>
T* shownComponent(const GameObject& o) {
  T* c = o.get<T>();
  return c != nullptr && c->enabled() ? c : nullptr;
}

}  // namespace

void UiInteraction::refresh(const UiLayout& layout) {
  // The layout is kept by address, not copied, and is set first because hit() and nodeOf() below
  // read it.
  layout_ = &layout;
  // Pointers are only compared here, never followed, until found among the shown nodes.
  auto stillShown = [&](const Component* c) {
    if (c == nullptr) return false;
    for (const UiNode& n : layout.nodes())
      if (n.shown)
        for (const auto& own : n.object->components())
          if (own.get() == c) return true;
    return false;
  };
  if (!stillShown(hovered_)) hovered_ = nullptr;
  if (!stillShown(held_)) held_ = nullptr;
  if (!stillShown(focused_)) focused_ = nullptr;
  if (!stillShown(editing_)) editing_ = nullptr;
  // The deflection is cleared with its joystick; otherwise stick() would go on reporting the last
  // push.
  if (!stillShown(stickHeld_)) stickHeld_ = nullptr, stick_ = {};
  if (!stillShown(holding_)) holding_ = nullptr;
  // A focused control that something now covers (a dialog opened over it) loses the focus.
  if (const UiNode* n = nodeOf(focused_);
      n != nullptr && hit(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2).button != focused_)
    focused_ = nullptr;
}

UiHit UiInteraction::hit(float x, float y) const {
  if (layout_ == nullptr) return {};
  const auto& nodes = layout_->nodes();
  // Nodes are in draw order, so walking backwards meets the topmost first. A node with none of
  // these components, or with an image that does not block, lets the search go on below it.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!it->shown || !it->rect.contains(x, y)) continue;
    const GameObject& o = *it->object;
    if (Button* b = shownComponent<Button>(o)) {
      if (b->interactable) return {b, nullptr, nullptr, false};
      return {nullptr, nullptr, nullptr, true};  // a locked control swallows the click
    }
    if (InputField* f = shownComponent<InputField>(o)) return {nullptr, f, nullptr, false};
    if (Joystick* j = shownComponent<Joystick>(o)) return {nullptr, nullptr, j, false};
    if (ControllerEvent* e = shownComponent<ControllerEvent>(o))
      return {nullptr, nullptr, nullptr, false, e};
    if (Image* i = shownComponent<Image>(o); i != nullptr && i->blocksPointer)
      return {nullptr, nullptr, nullptr, true};
  }
  return {};
}

// Follows `b` to its object, so `b` must still be alive. The result points into the layout's nodes
// and holds until they are rebuilt.
const UiNode* UiInteraction::nodeOf(const Button* b) const {
  if (layout_ == nullptr || b == nullptr) return nullptr;
  for (const UiNode& n : layout_->nodes())
    if (n.shown && n.object == &b->object()) return &n;
  return nullptr;
}

void UiInteraction::pointerMove(float x, float y) {
  hovered_ = hit(x, y).button;
  keyboardMode_ = false;
  // A drag keeps steering outside the joystick's rectangle, since only stickHeld_ is asked.
  if (stickHeld_ != nullptr) steer(x, y);
}

// The knob follows the pointer from the joystick's centre; three quarters of the way to the
// ring is a full push, so a thumb need not reach the edge.
void UiInteraction::steer(float x, float y) {
  const UiNode* n = nullptr;
  if (layout_ != nullptr)
    for (const UiNode& node : layout_->nodes())
      if (node.shown && node.object == &stickHeld_->object()) n = &node;
  if (n == nullptr) return;
  // In a 200 x 200 rectangle centred at (200, 900) the reach is 75: a pointer at (275, 900) gives
  // (1, 0), and one at (200, 862.5) gives (0, 0.5), as window y runs down and stick y up.
  const float reach = std::min(n->rect.w, n->rect.h) / 2 * 0.75f;
  if (reach <= 0) return;
  float dx = (x - (n->rect.x + n->rect.w / 2)) / reach;
  float dy = ((n->rect.y + n->rect.h / 2) - y) / reach;
  const float len = std::sqrt(dx * dx + dy * dy);
  // Past a full push only the length is cut, not the direction: (3, 4) becomes (0.6, 0.8).
  if (len > 1) dx /= len, dy /= len;
  stick_ = {dx, dy};
}

void UiInteraction::pointerDown(float x, float y) {
  const UiHit h = hit(x, y);
  keyboardMode_ = false;
  // hit() names at most one control, so at most one of these three is set and the others drop what
  // an earlier press left.
  held_ = h.button;
  stickHeld_ = h.stick;
  holding_ = h.hold;
  stick_ = {};
  // Steering at once lets a press off the centre push the stick before the pointer moves.
  if (stickHeld_ != nullptr) steer(x, y);
  if (h.field != nullptr) {
    editing_ = h.field;
    // The whole text counts as selected, so the first typed character replaces it.
    selectAll_ = true;
  } else {
    editing_ = nullptr;
  }
}

void UiInteraction::pointerUp(float x, float y) {
  Button* was = held_;
  held_ = nullptr;
  stickHeld_ = nullptr;
  holding_ = nullptr;
  stick_ = {};
  // Letting go anywhere else cancels the press, and the focus stays where it was.
  if (was != nullptr && hit(x, y).button == was) {
    focused_ = was;
    press(*was);
  }
}

bool UiInteraction::command(UiCommand c, bool levelUnderUi) {
  // The order of these tests matters: Back works while editing and over a level, and an edit takes
  // the other commands before the level gets a chance at them.
  if (c == UiCommand::Back) return back();
  if (editing_ != nullptr) {
    if (c == UiCommand::Press) editing_ = nullptr;
    return true;  // typing is not playing
  }
  if (levelUnderUi) return false;
  switch (c) {
    case UiCommand::Up:
      navigate(UiDirection::Up);
      break;
    case UiCommand::Down:
      navigate(UiDirection::Down);
      break;
    case UiCommand::Left:
      navigate(UiDirection::Left);
      break;
    case UiCommand::Right:
      navigate(UiDirection::Right);
      break;
    // Only Press arrives here, as Back has returned above.
    default:
      submit();
      break;
  }
  return true;
}

void UiInteraction::press(Button& b) {
  pressButton(engine_, b);
}

void UiInteraction::reachable(std::vector<Button*>& out) const {
  out.clear();
  if (layout_ == nullptr) return;
  for (const UiNode& n : layout_->nodes()) {
    if (!n.shown) continue;
    Button* b = shownComponent<Button>(*n.object);
    if (b == nullptr || !b->interactable) continue;
    if (hit(n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2).button == b) out.push_back(b);
  }
}

// The nearest reachable control in the direction asked, weighing distance across the
// direction twice as much as along it; with no focus yet, the first control takes it.
void UiInteraction::navigate(UiDirection d) {
  keyboardMode_ = true;
  reachable(scratch_);
  if (scratch_.empty()) return;
  const UiNode* from = nodeOf(focused_);
  bool focusReachable = false;
  for (Button* b : scratch_) focusReachable = focusReachable || b == focused_;
  // A focus that is gone or covered is no starting point, so this key only places the focus and
  // does not move it.
  if (from == nullptr || !focusReachable) {
    focused_ = scratch_.front();
    return;
  }
  const float fx = from->rect.x + from->rect.w / 2, fy = from->rect.y + from->rect.h / 2;
  Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Button* b : scratch_) {
    if (b == focused_) continue;
    const UiNode* n = nodeOf(b);
    const float dx = n->rect.x + n->rect.w / 2 - fx, dy = n->rect.y + n->rect.h / 2 - fy;
    float along = 0, across = 0;
    switch (d) {
      case UiDirection::Up:
        along = -dy, across = dx;
        break;
      case UiDirection::Down:
        along = dy, across = dx;
        break;
      case UiDirection::Left:
        along = -dx, across = dy;
        break;
      case UiDirection::Right:
        along = dx, across = dy;
        break;
    }
    // Controls behind or level with the focus are no candidates; half a pixel absorbs rounding.
    if (along <= 0.5f) continue;
    // A control 100 along and 60 across scores 220 and loses to one 200 straight ahead.
    const float score = along + 2 * std::fabs(across);
    if (score < bestScore) bestScore = score, best = b;
  }
  // With nothing further that way the focus stays; it does not wrap around.
  if (best != nullptr) focused_ = best;
}

void UiInteraction::submit() {
  keyboardMode_ = true;
  if (editing_ != nullptr) {
    editing_ = nullptr;
    return;
  }
  reachable(scratch_);
  for (Button* b : scratch_)
    if (b == focused_) return press(*b);
  if (scratch_.empty()) return;
  // With nothing focused, Enter takes the first control, and presses it when it is the only
  // one (a dialog's OK).
  focused_ = scratch_.front();
  if (scratch_.size() == 1) press(*focused_);
}

bool UiInteraction::back() {
  keyboardMode_ = true;
  // The first Back only ends the edit; it takes another to press the back control.
  if (editing_ != nullptr) {
    editing_ = nullptr;
    return true;
  }
  reachable(scratch_);
  // The topmost back control: a dialog's close control wins over the screen's under it.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
    if (isBack((*it)->object())) {
      press(**it);
      return true;
    }
  return false;
}

void UiInteraction::typeCodepoint(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8 form.
  if (editing_ == nullptr || control || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  std::string t = selectAll_ ? std::string() : editing_->text;
  selectAll_ = false;
  utf8::append(t, c);
  InputField* f = editing_;
  engine_.guarded("type", *f, [&] { f->type(t); });
}

void UiInteraction::erase() {
  if (editing_ == nullptr) return;
  std::string t = editing_->text;
  // Without a selection one whole code point goes: for the two bytes C3 A9 the loop drops A9, the
  // continuation byte, and the line after it drops C3.
  if (selectAll_) {
    t.clear();
  } else {
    while (!t.empty() && utf8::isContinuation(t.back())) t.pop_back();
    if (!t.empty()) t.pop_back();
  }
  selectAll_ = false;
  InputField* f = editing_;
  engine_.guarded("type", *f, [&] { f->type(t); });
}

}  // namespace vel
