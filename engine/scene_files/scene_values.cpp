/*
 * Turns JSON values into the types that component fields and click operations take, refusing those
 * that do not fit. toValue picks the conversion by the field's kind and builds on the number,
 * vector and enum checks; clickArgument does the same by the operation's argument kind but
 * produces text. Failure is a false return with the reason in `why`, to which the caller adds the
 * file and place. The functions keep no state, so they can be called in any order.
 */
#include "engine/scene_files/scene_values.h"

#include <cmath>
#include <limits>

#include "platform/format.h"

namespace vel::scene_files {

bool toInt(const Json& j, std::int32_t& out, std::string& why) {
  if (!j.isInteger()) {
    why = "expected an integer, got " + describe(j);
    return false;
  }
  // A value held as Uint is refused before integer() is read. The range is checked ahead of the
  // cast, which would otherwise change the number silently: 2147483647 passes, 2147483648 does
  // not.
  if (j.type() == Json::Type::Uint || j.integer() < std::numeric_limits<std::int32_t>::min() ||
      j.integer() > std::numeric_limits<std::int32_t>::max()) {
    why = "integer " + describe(j) + " is out of the 32-bit range";
    return false;
  }
  out = static_cast<std::int32_t>(j.integer());
  return true;
}

bool toFloat(const Json& j, float& out, std::string& why) {
  if (!j.isNumber()) {
    why = "expected a number, got " + describe(j);
    return false;
  }
  const double d = j.number();
  // Checked as a double, because converting one beyond the float range is undefined. NaN needs the
  // isfinite test, since it compares false with the limit. A number too small for a float passes
  // and is rounded, possibly to 0.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    why = "number " + describe(j) + " is out of the float range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool toVec3(const Json& j, Vec3& out, std::string& why) {
  // The shape is checked first so that the message can show the whole value; range errors then
  // name the single number. On failure `out` may be partly written: [1, 1e39, 0] sets x before y
  // fails.
  if (!j.isArray() || j.size() != 3 || !j[0].isNumber() || !j[1].isNumber() || !j[2].isNumber()) {
    why = "expected [x, y, z] (3 numbers), got " + excerpt(j);
    return false;
  }
  return toFloat(j[0], out.x, why) && toFloat(j[1], out.y, why) && toFloat(j[2], out.z, why);
}

namespace {

bool toEnum(const Json& j, const FieldInfo& f, std::int32_t& out, std::string& why) {
  static const EnumNames none;
  // A field without a name table gets an empty one, so both names and numbers are refused for it.
  const EnumNames& names = f.enumNames != nullptr ? *f.enumNames : none;
  if (j.isString()) {
    for (const auto& [n, v] : names) {
      if (n == j.str()) {
        out = v;
        return true;
      }
    }
    why = describe(j) + " is not a value of the enum (one of:";
    for (const auto& entry : names) why += " " + entry.first;
    why += ")";
    return false;
  }
  if (j.isInteger()) {
    // `out` is set before the number is known to be declared, so it means something only when the
    // function returns true.
    if (!toInt(j, out, why)) return false;
    // Game code indexes tables and switches by enum values: only declared ones may get in.
    for (const auto& entry : names)
      if (entry.second == out) return true;
    why = describe(j) + " is not a value of the enum";
    return false;
  }
  why = "expected an enum name or number, got " + describe(j);
  return false;
}

}  // namespace

// `out` is assigned only after a conversion has succeeded. The bool and string cases leave the
// switch on a type mismatch and share the message at the end; the others return with their own.
bool toValue(const Json& j, const FieldInfo& f, Value& out, std::string& why) {
  switch (f.kind) {
    case ValueKind::Bool:
      if (!j.isBool()) break;
      out = j.boolean();
      return true;
    case ValueKind::Int: {
      std::int32_t i = 0;
      if (!toInt(j, i, why)) return false;
      out = i;
      return true;
    }
    case ValueKind::Float: {
      float x = 0;
      if (!toFloat(j, x, why)) return false;
      out = x;
      return true;
    }
    case ValueKind::String:
      if (!j.isString()) break;
      out = std::string(j.str());
      return true;
    case ValueKind::Enum: {
      std::int32_t i = 0;
      if (!toEnum(j, f, i, why)) return false;
      out = i;
      return true;
    }
    case ValueKind::Vec3: {
      Vec3 v;
      if (!toVec3(j, v, why)) return false;
      out = v;
      return true;
    }
    case ValueKind::Object:
    case ValueKind::ComponentRef:
      // A path needs the object tree to resolve, which is not at hand here.
      why = "references are resolved by path";
      return false;
  }
  why = std::string("expected ") + (f.kind == ValueKind::Bool ? "true or false" : "a string") +
        ", got " + describe(j);
  return false;
}

namespace {

std::string integerText(const Json& j) {
  // Reads the number by the accessor of its stored type, so a Uint prints its full unsigned value.
  return j.type() == Json::Type::Uint ? std::to_string(j.unsignedInteger())
                                      : std::to_string(j.integer());
}

}  // namespace

bool clickArgument(const Json* arg, const OperationInfo& op, std::string& out, std::string& why) {
  out.clear();
  switch (op.arg) {
    case ArgKind::None:
      if (arg == nullptr) return true;
      why = "operation " + op.name + " takes no argument";
      return false;
    case ArgKind::String:
      // A missing argument is accepted and leaves the text empty, unlike for the int, float and
      // bool kinds. Integers are tried before other numbers to keep their digits: 9007199254740993
      // would become 9007199254740992 as a double.
      if (arg == nullptr) return true;
      if (arg->isString())
        out = arg->str();
      else if (arg->isBool())
        out = arg->boolean() ? "true" : "false";
      else if (arg->isInteger())
        out = integerText(*arg);
      else if (arg->isNumber())
        out = general(arg->number());
      else
        break;
      return true;
    case ArgKind::Int:
      if (arg == nullptr || !arg->isInteger()) break;
      {
        std::int32_t i = 0;
        // Out of range, the message is toInt's own; the shared one below is for a missing argument
        // or a wrong type.
        if (!toInt(*arg, i, why)) return false;
        out = std::to_string(i);
      }
      return true;
    case ArgKind::Float:
      if (arg == nullptr || !arg->isNumber()) break;
      {
        float x = 0;
        // The converted float is used for the range check alone. The text comes from the number as
        // written, so 3 stays "3" and a fraction is not first rounded to a float.
        if (!toFloat(*arg, x, why)) return false;
        out = arg->isInteger() ? integerText(*arg) : general(arg->number());
      }
      return true;
    case ArgKind::Bool:
      if (arg == nullptr || !arg->isBool()) break;
      out = arg->boolean() ? "true" : "false";
      return true;
  }
  // Indexed by op.arg, so the strings must stay in the order of the ArgKind values.
  static const char* const wanted[] = {"no argument", "an integer", "a number", "a string",
                                       "true or false"};
  why = "operation " + op.name + " takes " + wanted[static_cast<int>(op.arg)] + ", got " +
        (arg == nullptr ? std::string("none") : describe(*arg));
  return false;
}

}  // namespace vel::scene_files
