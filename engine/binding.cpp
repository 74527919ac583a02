// Generic access to bound fields and operations, shared by the loader, the runner, copies,
// delayed calls and button bindings.
#include "platform/binding.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <string>

#include "engine/scene_references.h"
#include "platform/component.h"
#include "platform/components/collider.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/numeric.h"
#include "platform/object.h"

namespace vel {

namespace {

// Every component has the pseudo-field "enabled".
const FieldInfo& enabledField() {
  // The one instance matters: readField and writeValue recognise this field by its address, so a
  // copy of it would not be treated as "enabled".
  static const FieldInfo f = [] {
    FieldInfo e;
    e.name = "enabled";
    e.kind = ValueKind::Bool;
    return e;
  }();
  return f;
}

// The address of a scalar field, or of element `index` of an array field; null when absent.
void* slotOf(Component& c, const FieldInfo& f, std::size_t index) {
  // A scalar ignores `index`; an array checks it against the current size, so a slot is good only
  // until the array is resized.
  if (!f.isArray) return f.address ? f.address(c) : nullptr;
  if (!f.element || !f.size || index >= f.size(c)) return nullptr;
  return f.element(c, index);
}

std::string describe(const Component& c) {
  return c.classBinding().typeName + " on " + c.object().path();
}

}  // namespace

// The class's own table is searched first, so a bound field called "enabled" would win over the
// pseudo-field. The result points into `fields` and is valid only while that list is unchanged.
const FieldInfo* ClassBinding::field(std::string_view name) const {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  if (name == "enabled") return &enabledField();
  return nullptr;
}

const OperationInfo* ClassBinding::operation(std::string_view name) const {
  for (const auto& o : operations)
    if (o.name == name) return &o;
  return nullptr;
}

const SequenceInfo* ClassBinding::sequence(std::string_view name) const {
  for (const auto& s : sequences)
    if (s.name == name) return &s;
  return nullptr;
}

// A scalar counts as one element. An array without a size function also gives 1, though slotOf
// finds no slot for it.
std::size_t fieldSize(Component& c, const FieldInfo& f) {
  return f.isArray && f.size ? f.size(c) : 1;
}

bool resizeField(Component& c, const FieldInfo& f, std::size_t n) {
  // Counted before the checks, so a refused resize counts as well. For a reader that watches the
  // count to know when to reread its fields, that costs one needless reread.
  ++binding_detail::fieldWrites;
  if (!f.isArray || !f.resize) return false;
  f.resize(c, n);
  return true;
}

bool readField(Component& c, const FieldInfo& f, std::size_t index, Value& out) {
  // This field has no address function, so slotOf would report it as absent; it has to be handled
  // first.
  if (&f == &enabledField()) {
    out = c.enabled();
    return true;
  }
  void* slot = slotOf(c, f, index);
  if (!slot) return false;
  switch (f.kind) {
    case ValueKind::Bool:
      out = *static_cast<bool*>(slot);
      return true;
    case ValueKind::Int:
    // Enums are held as 32-bit integers and come out as plain numbers, not names.
    case ValueKind::Enum:
      out = *static_cast<std::int32_t*>(slot);
      return true;
    case ValueKind::Float:
      out = *static_cast<float*>(slot);
      return true;
    case ValueKind::String:
      out = *static_cast<std::string*>(slot);
      return true;
    case ValueKind::Vec3:
      out = *static_cast<Vec3*>(slot);
      return true;
    case ValueKind::Object:
      out = *static_cast<GameObject**>(slot);
      return true;
    case ValueKind::ComponentRef:
      out = f.loadRef(slot);
      return true;
  }
  return false;
}

namespace {

// Checks come before the store in each case, so a false result leaves the field as it was. The
// write is counted either way.
bool writeValue(Component& c, const FieldInfo& f, std::size_t index, const Value& v) {
  ++binding_detail::fieldWrites;
  if (&f == &enabledField()) {
    if (!std::holds_alternative<bool>(v)) return false;
    c.setEnabled(std::get<bool>(v));
    return true;
  }
  void* slot = slotOf(c, f, index);
  if (!slot) return false;
  // `refuse` returns the reason as text; an empty text means that the value is accepted.
  if (f.refuse && !f.refuse(v).empty()) return false;
  switch (f.kind) {
    case ValueKind::Bool:
      if (!std::holds_alternative<bool>(v)) return false;
      *static_cast<bool*>(slot) = std::get<bool>(v);
      return true;
    case ValueKind::Int:
    case ValueKind::Enum: {
      std::int32_t i;
      if (std::holds_alternative<std::int32_t>(v)) {
        i = std::get<std::int32_t>(v);
      } else if (std::holds_alternative<float>(v) && isWhole<std::int32_t>(std::get<float>(v))) {
        i = saturatingCast<std::int32_t>(std::get<float>(v));
      } else {
        return false;
      }
      // An enum with a name list takes only listed numbers: with 0, 1 and 2 listed, 7 is refused.
      // Without a list, any integer passes.
      if (f.kind == ValueKind::Enum && f.enumNames) {
        bool known = false;
        for (const auto& [name, number] : *f.enumNames) known = known || number == i;
        if (!known) return false;
      }
      *static_cast<std::int32_t*>(slot) = i;
      return true;
    }
    case ValueKind::Float:
      // An integer is accepted too, but a float holds whole numbers exactly only up to 2^24:
      // 16777217 is stored as 16777216.
      if (std::holds_alternative<float>(v)) {
        *static_cast<float*>(slot) = std::get<float>(v);
      } else if (std::holds_alternative<std::int32_t>(v)) {
        *static_cast<float*>(slot) = static_cast<float>(std::get<std::int32_t>(v));
      } else {
        return false;
      }
      return true;
    case ValueKind::String:
      if (!std::holds_alternative<std::string>(v)) return false;
      *static_cast<std::string*>(slot) = std::get<std::string>(v);
      return true;
    case ValueKind::Vec3:
      if (!std::holds_alternative<Vec3>(v)) return false;
      *static_cast<Vec3*>(slot) = std::get<Vec3>(v);
      return true;
    case ValueKind::Object:
      if (!std::holds_alternative<GameObject*>(v)) return false;
      *static_cast<GameObject**>(slot) = std::get<GameObject*>(v);
      noteReference(c, f, index, std::get<GameObject*>(v));
      return true;
    case ValueKind::ComponentRef:
      // storeRef both tests and stores, so it runs only once the value is known to hold a
      // component pointer. The reference is noted only after it took the value.
      if (!std::holds_alternative<Component*>(v) || !f.storeRef(slot, std::get<Component*>(v)))
        return false;
      noteReference(c, f, index, std::get<Component*>(v));
      return true;
  }
  return false;
}

}  // namespace

// A collider's field written by name may change its volume: the physics world is told.
bool writeField(Component& c, const FieldInfo& f, std::size_t index, const Value& v) {
  const bool written = writeValue(c, f, index, v);
  // The static_cast relies on the table's collider flag being set for Collider classes only. A
  // refused write leaves the collider unmarked.
  if (written && c.classBinding().collider) static_cast<Collider&>(c).markChanged();
  return written;
}

bool writeString(Component& c, const FieldInfo& f, std::size_t index, std::string_view text) {
  // The short path below skips `refuse` and markChanged, so fields that need either go through
  // writeField, as do other kinds, where a text value is refused.
  if (f.kind != ValueKind::String || f.refuse || c.classBinding().collider)
    return writeField(c, f, index, std::string(text));
  ++binding_detail::fieldWrites;
  void* slot = slotOf(c, f, index);
  if (!slot) return false;
  // Assigning in place can reuse the string's capacity and avoids building a temporary Value.
  static_cast<std::string*>(slot)->assign(text);
  return true;
}

namespace {

// The whole text must be the number: "12x", " 12", "+12" and an empty text fail, and so does a
// number beyond 32 bits. On a parse error `out` keeps its value.
bool parseInt(std::string_view s, std::int32_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// The same whole-text rule holds; exponents are allowed, so "1e3" gives 1000.
bool parseFloat(std::string_view s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

// Converts `in` to the kind the operation takes; false when it cannot.
bool convertArg(const Arg& in, ArgKind want, Arg& out) {
  switch (want) {
    case ArgKind::None:
      out = std::monostate{};
      // An empty string counts as no argument; any other value is refused instead of being
      // dropped.
      return std::holds_alternative<std::monostate>(in) ||
             (std::holds_alternative<std::string>(in) && std::get<std::string>(in).empty());
    case ArgKind::Int: {
      std::int32_t i = 0;
      // The string branch has an empty body because parseInt fills `i` inside the condition. 2.0
      // and "2" both give 2; 2.5, "2.5" and a bool are refused.
      if (auto* p = std::get_if<std::int32_t>(&in))
        i = *p;
      else if (auto* f = std::get_if<float>(&in); f && isWhole<std::int32_t>(*f))
        i = saturatingCast<std::int32_t>(*f);
      else if (auto* s = std::get_if<std::string>(&in); s && parseInt(*s, i)) {
      } else
        return false;
      out = i;
      return true;
    }
    case ArgKind::Float: {
      float f = 0;
      if (auto* p = std::get_if<float>(&in))
        f = *p;
      else if (auto* i = std::get_if<std::int32_t>(&in))
        f = static_cast<float>(*i);
      else if (auto* s = std::get_if<std::string>(&in); s && parseFloat(*s, f)) {
      } else
        return false;
      out = f;
      return true;
    }
    case ArgKind::String:
      if (auto* s = std::get_if<std::string>(&in))
        out = *s;
      else if (auto* i = std::get_if<std::int32_t>(&in))
        out = decimal(*i);
      else if (auto* f = std::get_if<float>(&in))
        out = general(*f);
      else if (auto* b = std::get_if<bool>(&in))
        out = std::string(*b ? "true" : "false");
      else
        return false;
      return true;
    case ArgKind::Bool:
      // Only the exact texts "true" and "false" and the integers 0 and 1 convert; "True", 2 and
      // every float are refused.
      if (auto* b = std::get_if<bool>(&in))
        out = *b;
      else if (auto* s = std::get_if<std::string>(&in); s && (*s == "true" || *s == "false"))
        out = (*s == "true");
      else if (auto* i = std::get_if<std::int32_t>(&in); i && (*i == 0 || *i == 1))
        out = (*i == 1);
      else
        return false;
      return true;
  }
  return false;
}

const char* kindName(ArgKind k) {
  switch (k) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::String:
      return "a string";
    case ArgKind::Bool:
      return "a bool";
  }
  return "?";
}

}  // namespace

// True means that the argument fitted and the operation was called, even if it then threw.
// Exceptions are logged and end here, so one failing operation does not unwind its caller.
bool callOperation(Component& c, const OperationInfo& op, const Arg& arg) {
  Arg converted;
  if (!convertArg(arg, op.arg, converted)) {
    logWarning(describe(c) + ": operation \"" + op.name + "\" takes " + kindName(op.arg) +
               ", not the argument given");
    return false;
  }
  try {
    op.call(c, converted);
  } catch (const std::exception& e) {
    log(describe(c) + ": operation \"" + op.name + "\" failed: " + e.what(), LogLevel::Error);
  } catch (...) {
    log(describe(c) + ": operation \"" + op.name + "\" failed", LogLevel::Error);
  }
  return true;
}

}  // namespace vel
