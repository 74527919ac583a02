// The scenario commands that act on the running game: calls, field writes, controls, contacts,
// input, activation, spawned stand-ins, moves and dumps.
#include "app/scenario/scenario_dump.h"
#include "app/scenario/scenario_file_run.h"
#include "engine/engine.h"
#include "engine/ui/ui_press.h"
#include "platform/components/box_collider.h"
#include "platform/components/button.h"
#include "platform/components/input_field.h"

namespace vel::app {

namespace {

// The first live collider of `o` (enabled, on an object in the hierarchy), else the first of
// any; nullptr when it has none.
Collider* colliderOf(GameObject& o) {
  // `first` keeps a collider of any state, so the caller can tell an object without one from an
  // object whose collider is off: `touch` ends in a line error for the former and does nothing for
  // the latter.
  Collider* first = nullptr;
  for (const auto& c : o.components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) {
      if (collider->isActiveAndEnabled()) return collider;
      if (first == nullptr) first = collider;
    }
  return first;
}

}  // namespace

void ScenarioFileRun::axis(const Words& w) {
  engine_->inputState().setAxis(
      text(w[1]), std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, tail(w, 2),
                                                      "axis " + w[1].text)));
}

void ScenarioFileRun::key(const Words& w) {
  // With other words refused here, the comparison below can treat whatever is not "down" as "up".
  if (w[2].text != "down" && w[2].text != "up") lineError("down or up", quote(w[2].text));
  engine_->inputState().setKey(text(w[1]), w[2].text == "down");
}

void ScenarioFileRun::call(const Words& w) {
  Component& c = query_.component(w[1].text);
  const ClassBinding& b = c.classBinding();
  const std::string& opName = w[2].text;
  const OperationInfo* op = b.operation(opName);
  if (!op) {
    // An operation wins over a sequence of the same name. A sequence takes no argument, so it
    // starts only on a line of exactly three words; with a fourth word the line ends in the error
    // below.
    if (b.sequence(opName) && w.size() == 3) {
      engine_->guarded("call", c, [&] { c.startSequence(std::string_view(opName)); });
      return;
    }
    lineError("an operation of " + b.typeName, quote(opName));
  }
  Arg arg;
  // Only the class binding knows whether this operation takes an argument, so that part of the
  // arity is settled here: the first three words are the command, the component and the operation,
  // and a fourth is the argument.
  if (op->arg == ArgKind::None) {
    if (w.size() == 4) lineError("no argument for " + b.typeName + "." + opName, quote(w[3].text));
  } else {
    if (w.size() == 3) lineError("an argument for " + b.typeName + "." + opName, "none");
    const Words a = tail(w, 3);
    const std::string what = b.typeName + "." + opName;
    // The declared kind picks the parser, not the look of the word: `3` is read as a float for a
    // Float operation. Kinds without a case of their own are passed as a string.
    switch (op->arg) {
      case ArgKind::Int:
        arg = std::get<std::int32_t>(query_.parseValueAs(ValueKind::Int, nullptr, a, what));
        break;
      case ArgKind::Float:
        arg = std::get<float>(query_.parseValueAs(ValueKind::Float, nullptr, a, what));
        break;
      case ArgKind::Bool:
        arg = std::get<bool>(query_.parseValueAs(ValueKind::Bool, nullptr, a, what));
        break;
      default:
        arg = std::get<std::string>(query_.parseValueAs(ValueKind::String, nullptr, a, what));
    }
  }
  engine_->guarded("call", c, [&] { callOperation(c, *op, arg); });
}

void ScenarioFileRun::set(const Words& w) {
  // The field is resolved first because the reference decides how the remaining words are read.
  FieldRef ref = query_.field(w[1].text);
  query_.write(ref, query_.parseValue(ref, tail(w, 2)));
}

void ScenarioFileRun::press(const Words& w) {
  GameObject& o = query_.object(w[1].text);
  Button* b = o.get<Button>();
  if (!b) lineError("a Button on " + w[1].text, "none");
  // A press counts as a check. A missing Button ends the file, while a button that does not take
  // the click is a failed check and the next line still runs.
  const PressOutcome outcome = pressButton(*engine_, *b);
  check(outcome == PressOutcome::Clicked, w[1].text + " clickable", describe(outcome));
}

void ScenarioFileRun::type(const Words& w) {
  InputField* f = query_.object(w[1].text).get<InputField>();
  if (!f) lineError("an InputField on " + w[1].text, "none");
  const std::string typed = text(w[2]);
  engine_->guarded("type", *f, [&] { f->type(typed); });
}

// Handles a contact's beginning and its end, told apart by the line's first word. The first object
// is the one told and the second lends its collider, so the order of the two names matters.
void ScenarioFileRun::touch(const Words& w) {
  GameObject& o = query_.object(w[1].text);
  GameObject& otherObject = query_.object(w[2].text);
  Collider* own = colliderOf(o);
  Collider* other = colliderOf(otherObject);
  if (!own) lineError("a collider on " + w[1].text, "none");
  if (!other) lineError("a collider on " + w[2].text, "none");
  // As in the physics: a contact needs a live collider on both sides; a disabled collider, or
  // one on a hidden object, touches nothing.
  if (!own->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
  if (w[0].text == "touch")
    engine_->deliverTriggerEnter(o, *other);
  else
    engine_->deliverTriggerExit(o, *other);
}

void ScenarioFileRun::activate(const Words& w) {
  GameObject& o = query_.object(w[1].text);
  o.setActive(flag(w[2], "activate"));
}

void ScenarioFileRun::enable(const Words& w) {
  Component& c = query_.component(w[1].text);
  c.setEnabled(flag(w[2], "enable"));
}

void ScenarioFileRun::place(const Words& w) {
  GameObject& o = query_.object(w[1].text);
  o.setPosition(std::get<Vec3>(query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 2), "place")));
}

void ScenarioFileRun::spawn(const Words& w) {
  const std::string& path = w[1].text;
  // The path must be a slash and one name: "/Bait" passes, while "Bait", "/" and "/A/B" are
  // refused.
  if (path.size() < 2 || path[0] != '/' || path.find('/', 1) != std::string::npos)
    lineError("a root object path /NAME", quote(path));
  const std::string name = path.substr(1);
  // A destroyed root may still be in the list; its name counts as free.
  for (GameObject* r : engine_->scene()->roots)
    if (r && !r->destroyed() && r->name() == name)
      lineError("a new root name", quote(path) + ", which exists");
  // Six words are the command, the path, the tag and three coordinates; otherwise the default Vec3
  // is used. Position and tag are read before the object is created, so a malformed value leaves
  // no half-made object in the scene.
  Vec3 at;
  if (w.size() == 6)
    at = std::get<Vec3>(query_.parseValueAs(ValueKind::Vec3, nullptr, tail(w, 3), "spawn"));
  const std::string tag = text(w[2]);
  GameObject& o = engine_->scene()->create(name, nullptr);
  o.setTag(tag);
  o.setPosition(at);
  auto box = std::make_unique<BoxCollider>();
  box->setTrigger(true);
  box->setSize({0.5f, 0.5f, 0.5f});
  o.add(std::move(box));
}

void ScenarioFileRun::dump(const Words& w) {
  if (w.size() == 2)
    out_ << dumpObject(*engine_, query_.object(w[1].text)) << '\n';
  else
    out_ << dumpScene(*engine_, *engine_->scene()) << '\n';
}

}  // namespace vel::app
