#include "engine/scene_files/scene_values.h"

#include <limits>

#include "platform/format.h"

namespace vel::scene_files {

bool toInt(const Json& j, std::int32_t& out, std::string& why) {
  if (!j.is_number_integer()) {
    why = "expected an integer, got " + describe(j);
    return false;
  }
  const bool fits = j.is_number_unsigned()
                        ? j.get<std::uint64_t>() <=
                              static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                        : j.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                              j.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
  if (!fits) {
    why = "integer " + describe(j) + " is out of the 32-bit range";
    return false;
  }
  out = static_cast<std::int32_t>(j.get<std::int64_t>());
  return true;
}

bool toVec3(const Json& j, Vec3& out, std::string& why) {
  if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
      !j[2].is_number()) {
    why = "expected [x, y, z] (3 numbers), got " + (j.is_array() ? j.dump() : describe(j));
    return false;
  }
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  return true;
}

namespace {

bool toEnum(const Json& j, const FieldInfo& f, std::int32_t& out, std::string& why) {
  static const EnumNames none;
  const EnumNames& names = f.enumNames != nullptr ? *f.enumNames : none;
  if (j.is_string()) {
    const std::string& name = j.get_ref<const std::string&>();
    for (const auto& [n, v] : names) {
      if (n == name) {
        out = v;
        return true;
      }
    }
    why = describe(j) + " is not a value of the enum (one of:";
    for (const auto& entry : names) why += " " + entry.first;
    why += ")";
    return false;
  }
  if (j.is_number_integer()) {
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

bool toValue(const Json& j, const FieldInfo& f, Value& out, std::string& why) {
  switch (f.kind) {
    case ValueKind::Bool:
      if (!j.is_boolean()) break;
      out = j.get<bool>();
      return true;
    case ValueKind::Int: {
      std::int32_t i = 0;
      if (!toInt(j, i, why)) return false;
      out = i;
      return true;
    }
    case ValueKind::Float:
      if (!j.is_number()) break;
      out = j.get<float>();
      return true;
    case ValueKind::String:
      if (!j.is_string()) break;
      out = j.get<std::string>();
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
      why = "references are resolved by path";
      return false;
  }
  static const char* const expected[] = {"true or false", "an integer", "a number", "a string"};
  why = std::string("expected ") + expected[static_cast<int>(f.kind)] + ", got " + describe(j);
  return false;
}

bool clickArgument(const Json* arg, const OperationInfo& op, std::string& out, std::string& why) {
  out.clear();
  switch (op.arg) {
    case ArgKind::None:
      if (arg == nullptr) return true;
      why = "operation " + op.name + " takes no argument";
      return false;
    case ArgKind::String:
      if (arg == nullptr) return true;
      if (arg->is_string())
        out = arg->get<std::string>();
      else if (arg->is_boolean())
        out = arg->get<bool>() ? "true" : "false";
      else if (arg->is_number_integer())
        out = arg->dump();
      else if (arg->is_number())
        out = general(arg->get<double>());
      else
        break;
      return true;
    case ArgKind::Int:
      if (arg == nullptr || !arg->is_number_integer()) break;
      out = arg->dump();
      return true;
    case ArgKind::Float:
      if (arg == nullptr || !arg->is_number()) break;
      out = arg->is_number_integer() ? arg->dump() : general(arg->get<double>());
      return true;
    case ArgKind::Bool:
      if (arg == nullptr || !arg->is_boolean()) break;
      out = arg->get<bool>() ? "true" : "false";
      return true;
  }
  static const char* const wanted[] = {"no argument", "an integer", "a number", "a string",
                                       "true or false"};
  why = "operation " + op.name + " takes " + wanted[static_cast<int>(op.arg)] + ", got " +
        (arg == nullptr ? std::string("none") : describe(*arg));
  return false;
}

}  // namespace vel::scene_files
