// Resolving the scenario language's selectors against the running scene, and reading, writing,
// formatting and comparing bound field values.
//
//   OBJECT     /Root/Child/...            an absolute path by names (a number that names no
//                                         child is a child index)
//              Type                       the object of the scene's single Type
//              Type.field  Type.field[i]  the object an object or component reference points to
//              OWNER:Type...              the same, starting from the Type on object OWNER
//              any of these + /N/M        child N, then its child M
//   COMPONENT  Type  or  OBJECT:Type
//   FIELD      COMPONENT.field  or  COMPONENT.field[i]
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario/scenario_tokens.h"
#include "platform/binding.h"

namespace vel {
class Engine;
class GameObject;
class Component;
}  // namespace vel

namespace vel::app {

// What a line expected and what it found instead; thrown by the helpers below and reported as
// "FILE:LINE: expected <expected>, got <got>". It ends the scenario file.
struct LineError {
  std::string expected;
  std::string got;
};
[[noreturn]] void lineError(std::string expected, std::string got);

// A resolved field: the component, the field (nullptr for the pseudo-field "enabled") and the
// array element when the field is an array.
struct FieldRef {
  Component* component = nullptr;
  const FieldInfo* field = nullptr;
  std::size_t index = 0;
  std::string selector;  // as written, for messages
};

// Whether `p` is an object or a component of the running scene; a reference to one that was
// destroyed and removed dangles and is read as null.
bool inScene(Engine& engine, const void* p);

// Numbers compare within 1e-4 relative or 1e-5 absolute.
bool nearlyEqual(double a, double b);

// A value as text: ints in decimal, floats in the general format, strings as they are, flags
// as true/false, vectors as "x y z", references as the object's path (or "null").
std::string plainText(const Value& v);
// A value for messages: like plainText, but strings quoted and enums by name.
std::string describe(const Value& v, const FieldInfo* f);

// Parses numbers and flags strictly (the whole word); false when it is not one.
bool parseDouble(std::string_view s, double& out);
bool parseInt(std::string_view s, long long& out);
bool parseBool(std::string_view s, bool& out);

class SceneQuery {
 public:
  explicit SceneQuery(Engine& engine) : engine_(engine) {}

  GameObject& object(std::string_view selector) const;
  Component& component(std::string_view selector) const;
  FieldRef field(std::string_view selector) const;
  const ClassBinding& type(std::string_view name) const;

  // Reads the field; a reference to a removed object reads as null.
  Value read(const FieldRef& ref) const;
  // Writes `v`, which must already have the field's kind.
  void write(const FieldRef& ref, const Value& v) const;
  // ValueKind of the field ("enabled" is Bool).
  ValueKind kind(const FieldRef& ref) const;

  // Parses the words of a VALUE (one word, or three numbers for a vector; "=FIELD" takes the
  // current value of another field) into the kind of `ref`.
  Value parseValue(const FieldRef& ref, const std::vector<Token>& words) const;
  // Same, for a kind without a field (profile values, texts, numbers).
  // Quoted words take ${FIELD} substitution and are never "=FIELD" references.
  Value parseValueAs(ValueKind kind, const FieldInfo* f, const std::vector<Token>& words,
                     const std::string& what) const;
  // Whether `actual` (of the kind of `f`, or of its own kind when f is null) equals `expected`.
  static bool same(const Value& actual, const Value& expected);

  // Replaces each ${FIELD} of a quoted word by the field's current value (plainText).
  std::string substitute(const Token& word) const;

 private:
  GameObject* walkPath(std::string_view path) const;
  GameObject& childPath(GameObject& from, std::string_view indices,
                        std::string_view selector) const;
  Component& single(const ClassBinding& type) const;
  Component& onObject(GameObject& o, const ClassBinding& type, std::string_view owner) const;
  Value fromText(ValueKind kind, const FieldInfo* f, const std::string& text,
                 const std::string& what) const;

  Engine& engine_;
};

}  // namespace vel::app
