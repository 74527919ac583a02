// Scene-file values to bound field values: each check says what was expected and what was
// found, for the loader's error lines.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene_files/scene_json.h"
#include "platform/binding.h"

namespace vel::scene_files {

bool toInt(const Json& j, std::int32_t& out, std::string& why);
// A number that a float holds (finite, within the float range).
bool toFloat(const Json& j, float& out, std::string& why);
bool toVec3(const Json& j, Vec3& out, std::string& why);
// A value of a field of kind bool, int, float, string, enum or 3-vector (not references).
bool toValue(const Json& j, const FieldInfo& f, Value& out, std::string& why);
// The text form of a click binding's argument (`arg` may be null: none), checked against the
// kind the operation takes.
bool clickArgument(const Json* arg, const OperationInfo& op, std::string& out, std::string& why);

}  // namespace vel::scene_files
