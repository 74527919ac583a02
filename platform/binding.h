// Binding tables: each component class declares, in one static function next to its
// definition, its designer fields (name -> member), its operations callable by name and its
// sequences startable by name. The scene loader, delayed calls, button bindings, animation
// events, the scenario runner and state dumps all go through these tables.
//
//   const vel::ClassBinding& Door::bindings() {
//     static const vel::ClassBinding table = vel::BindingBuilder<Door>("Door")
//         .field("speed", &Door::speed)
//         .field("frame", &Door::frame)          // GameObject*: an object reference
//         .field("hinge", &Door::rest_, &Door::Rest::hinge)  // in a part kept apart
//         .op("Open", &Door::Open)               // no argument
//         .op("SetSpeed", &Door::SetSpeed)       // one int, float, string or bool
//         .sequence("swing", &Door::swing)
//         .build();
//     return table;
//   }
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.h"
#include "platform/sequence.h"

namespace vel {

class Component;
class GameObject;
class PhysicsStep;  // what a mover may ask of the physics phase (the engine's)

// The physics phase moves the live components of the classes that declare a mover, group by
// group in this order; within a group, class by class (by name), in creation order.
enum class MotionGroup : std::uint8_t { Bodies, Agents, Controllers };

enum class ValueKind : std::uint8_t { Bool, Int, Float, String, Enum, Vec3, Object, ComponentRef };

// A field's value in a type-neutral form. Enums travel as Int; references as pointers.
using Value = std::variant<bool, std::int32_t, float, std::string, Vec3, GameObject*, Component*>;

// Names of an enum's values, declared next to the enum: `enumNames<AnimalType>()` is
// specialised by each bound enum.
using EnumNames = std::vector<std::pair<std::string, std::int32_t>>;
template <class E>
const EnumNames& enumNames();

struct FieldInfo {
  std::string name;
  ValueKind kind = ValueKind::Int;
  bool isArray = false;
  const EnumNames* enumNames = nullptr;  // Enum only
  std::string refTypeName;               // ComponentRef only: the referenced class's name

  // Scalar: address of the member. Array: address of element i after `size`/`resize`.
  std::function<void*(Component&)> address;
  std::function<std::size_t(Component&)> size;
  std::function<void(Component&, std::size_t)> resize;
  std::function<void*(Component&, std::size_t)> element;

  // ComponentRef slots: read the pointer, or store one (false when it is of another type).
  Component* (*loadRef)(void* slot) = nullptr;
  bool (*storeRef)(void* slot, Component* c) = nullptr;

  // Optional range rule: says why a value of the right kind is refused (empty: accepted).
  // Writing a refused value fails; the loader reports the reason.
  std::string (*refuse)(const Value& v) = nullptr;
};

enum class ArgKind : std::uint8_t { None, Int, Float, String, Bool };
using Arg = std::variant<std::monostate, std::int32_t, float, std::string, bool>;

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;  // the argument already has kind `arg`
};

struct SequenceInfo {
  std::string name;
  std::function<Sequence(Component&)> start;
};

class ClassBinding {
 public:
  std::string typeName;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  std::vector<SequenceInfo> sequences;
  // Whether the class overrides the every-frame hooks; the engine calls only those that do.
  bool updates = true;
  bool lateUpdates = true;
  // Physics: how the phase moves one live component (null: the class does not move), or, for
  // a class that walks its own list in one loop, how it moves every live component of the
  // list in order; and whether the class is a collider (lower contact orders come first).
  void (*move)(Component&, PhysicsStep&) = nullptr;
  void (*moveAll)(const std::vector<Component*>& list, PhysicsStep&) = nullptr;
  MotionGroup motionGroup = MotionGroup::Bodies;
  bool collider = false;
  std::uint8_t contactOrder = 0;
  bool boundsAreExact = false;  // the class's overlap test is that of its world bounds

  // Look-ups by exact name; nullptr when absent (callers log the miss).
  const FieldInfo* field(std::string_view name) const;
  const OperationInfo* operation(std::string_view name) const;
  const SequenceInfo* sequence(std::string_view name) const;
};

// Reading and writing bound fields generically (loader, runner, copies, dumps). `index` is
// the element of an array field; scalars ignore it. Writing checks the value's kind and, for
// component references, the referenced type; it returns false on a mismatch or a bad index.
// The pseudo-field "enabled" of every component is handled by these too.
std::size_t fieldSize(Component& c, const FieldInfo& f);
bool resizeField(Component& c, const FieldInfo& f, std::size_t n);
bool readField(Component& c, const FieldInfo& f, std::size_t index, Value& out);
bool writeField(Component& c, const FieldInfo& f, std::size_t index, const Value& v);
// The same for a string field, from text, with no Value in between.
bool writeString(Component& c, const FieldInfo& f, std::size_t index, std::string_view text);

// Advances at every resizeField, writeField and writeString (the scene loader, copies, the scenario
// runner, references cleared when what they named is destroyed): a component that keeps something
// it derived from its own fields across frames holds it while this count does.
namespace binding_detail {
inline std::uint64_t fieldWrites = 0;
}
inline std::uint64_t fieldWrites() {
  return binding_detail::fieldWrites;
}

// Calls an operation with an argument, converting between numeric kinds and parsing a string
// argument when the operation wants another kind. Returns false (and logs) on a mismatch.
bool callOperation(Component& c, const OperationInfo& op, const Arg& arg);

namespace binding_detail {

template <class M>
struct ScalarTraits;

template <>
struct ScalarTraits<bool> {
  static constexpr ValueKind kind = ValueKind::Bool;
};
template <>
struct ScalarTraits<std::int32_t> {
  static constexpr ValueKind kind = ValueKind::Int;
};
template <>
struct ScalarTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
};
template <>
struct ScalarTraits<std::string> {
  static constexpr ValueKind kind = ValueKind::String;
};
template <>
struct ScalarTraits<Vec3> {
  static constexpr ValueKind kind = ValueKind::Vec3;
};
template <>
struct ScalarTraits<GameObject*> {
  static constexpr ValueKind kind = ValueKind::Object;
};

template <class M>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {
  using Element = E;
};

template <class M>
void describeScalar(FieldInfo& f) {
  if constexpr (std::is_enum_v<M>) {
    static_assert(sizeof(M) == sizeof(std::int32_t), "bound enums are 32-bit");
    f.kind = ValueKind::Enum;
    f.enumNames = &enumNames<M>();
  } else if constexpr (std::is_pointer_v<M> &&
                       std::is_base_of_v<Component, std::remove_pointer_t<M>>) {
    using Target = std::remove_pointer_t<M>;
    f.kind = ValueKind::ComponentRef;
    if constexpr (requires { Target::bindings(); }) f.refTypeName = Target::bindings().typeName;
    f.loadRef = [](void* slot) -> Component* { return *static_cast<Target**>(slot); };
    f.storeRef = [](void* slot, Component* c) {
      if (c == nullptr) {
        *static_cast<Target**>(slot) = nullptr;
        return true;
      }
      auto* typed = dynamic_cast<Target*>(c);
      if (typed == nullptr) return false;
      *static_cast<Target**>(slot) = typed;
      return true;
    };
  } else {
    f.kind = ScalarTraits<M>::kind;
  }
}

template <class A>
constexpr ArgKind argKind() {
  using D = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<D, std::int32_t>)
    return ArgKind::Int;
  else if constexpr (std::is_same_v<D, float>)
    return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>)
    return ArgKind::String;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgKind::Bool;
  else
    static_assert(sizeof(D) == 0, "operations take no argument or one int, float, string or bool");
}

}  // namespace binding_detail

template <class T>
class BindingBuilder {
 public:
  explicit BindingBuilder(std::string_view typeName) {
    table_.typeName = std::string(typeName);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      table_.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // `&T::onUpdate` names Component's own hook exactly when no class on the way overrides it.
    table_.updates = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
    table_.lateUpdates = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
  }

  // Starts from a base class's table, so a subclass inherits its fields and operations.
  BindingBuilder& inherit(const ClassBinding& base) {
    table_.fields.insert(table_.fields.end(), base.fields.begin(), base.fields.end());
    table_.operations.insert(table_.operations.end(), base.operations.begin(),
                             base.operations.end());
    table_.sequences.insert(table_.sequences.end(), base.sequences.begin(), base.sequences.end());
    return *this;
  }

  template <class M, class Owner>
  requires std::is_base_of_v<Owner, T> BindingBuilder& field(std::string_view name,
                                                             M Owner::*member) {
    return fieldAt<M>(name, [member](T& c) -> M& { return c.*member; });
  }
  // A field of a part the component keeps apart from itself (what its every-frame work does
  // not read), reached through the component's pointer to the part, which it always holds.
  template <class M, class Part, class Owner>
  requires std::is_base_of_v<Owner, T> BindingBuilder& field(std::string_view name,
                                                             std::unique_ptr<Part> Owner::*part,
                                                             M Part::*member) {
    return fieldAt<M>(name, [part, member](T& c) -> M& { return (*(c.*part)).*member; });
  }

  // Gives the field declared last a range rule (FieldInfo::refuse).
  BindingBuilder& refusing(std::string (*why)(const Value& v)) {
    table_.fields.back().refuse = why;
    return *this;
  }

  template <class Owner>
  requires std::is_base_of_v<Owner, T> BindingBuilder& op(std::string_view name,
                                                          void (Owner::*fn)()) {
    table_.operations.push_back({std::string(name), ArgKind::None,
                                 [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  template <class A, class Owner>
  requires std::is_base_of_v<Owner, T> BindingBuilder& op(std::string_view name,
                                                          void (Owner::*fn)(A)) {
    using D = std::remove_cvref_t<A>;
    constexpr ArgKind kind = binding_detail::argKind<A>();
    table_.operations.push_back({std::string(name), kind, [fn](Component& c, const Arg& a) {
                                   (static_cast<T&>(c).*fn)(std::get<D>(a));
                                 }});
    return *this;
  }

  template <class Owner>
  requires std::is_base_of_v<Owner, T> BindingBuilder& sequence(std::string_view name,
                                                                Sequence (Owner::*fn)()) {
    table_.sequences.push_back(
        {std::string(name), [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
    return *this;
  }

  // The class is moved by the physics phase: `fn` moves one live component.
  BindingBuilder& moves(MotionGroup group, void (*fn)(Component&, PhysicsStep&)) {
    table_.move = fn;
    table_.motionGroup = group;
    return *this;
  }
  // The same, for a class that walks the list of its components itself (the per-component work
  // inlined in one loop instead of a call each): `fn` moves each live one, in list order, by
  // index (a mover may add components); engine/physics/mover_walk.h has the loop.
  BindingBuilder& movesAll(MotionGroup group,
                           void (*fn)(const std::vector<Component*>& list, PhysicsStep&)) {
    table_.moveAll = fn;
    table_.motionGroup = group;
    return *this;
  }
  // The class is a collider (it derives from Collider) and takes part in trigger contacts;
  // `boundsAreExact`: its overlaps() is the test of its world bounds (the physics phase then
  // tests the bounds it already has).
  BindingBuilder& collider(std::uint8_t contactOrder, bool boundsAreExact = false) {
    table_.collider = true;
    table_.contactOrder = contactOrder;
    table_.boundsAreExact = boundsAreExact;
    return *this;
  }

  ClassBinding build() { return std::move(table_); }

 private:
  // A field whose storage `at` finds in a component of this class.
  template <class M, class At>
  BindingBuilder& fieldAt(std::string_view name, At at) {
    FieldInfo f;
    f.name = std::string(name);
    if constexpr (binding_detail::IsVector<M>::value) {
      using E = typename binding_detail::IsVector<M>::Element;
      static_assert(!std::is_same_v<E, bool>, "bind arrays of flags as std::vector<int32_t>");
      f.isArray = true;
      binding_detail::describeScalar<E>(f);
      f.address = [at](Component& c) -> void* { return &at(static_cast<T&>(c)); };
      f.size = [at](Component& c) { return at(static_cast<T&>(c)).size(); };
      f.resize = [at](Component& c, std::size_t n) { at(static_cast<T&>(c)).resize(n); };
      f.element = [at](Component& c, std::size_t i) -> void* {
        auto& v = at(static_cast<T&>(c));
        return i < v.size() ? static_cast<void*>(&v[i]) : nullptr;
      };
    } else {
      binding_detail::describeScalar<M>(f);
      f.address = [at](Component& c) -> void* { return &at(static_cast<T&>(c)); };
    }
    table_.fields.push_back(std::move(f));
    return *this;
  }

  ClassBinding table_;
};

// Declares the binding table of a component class. Put it in the class body and define
// `static const vel::ClassBinding& bindings()` in the class's .cpp file.
// The class's components come from a pool of their own, in creation order, so that a pass
// over them (the agents' walk, the colliders' flags, raising Move over the wild animals) reads
// one dense stream of memory. classBinding() keeps the table once it has it: the engine asks
// for it at every hook of every component of a herd being shown or hidden.
#define VEL_COMPONENT(Type)                                  \
 public:                                                     \
  static const ::vel::ClassBinding& bindings();              \
  const ::vel::ClassBinding& classBinding() const override { \
    static const ::vel::ClassBinding& table = bindings();    \
    return table;                                            \
  }                                                          \
  VEL_OWN_POOL()

// Gives a class (a component class, or a part a component keeps apart) a pool of scene memory
// of its own: its instances lie one after another in creation order.
#define VEL_OWN_POOL()                                               \
  static void* operator new(std::size_t size) {                      \
    static ::vel::ScenePool* const pool = ::vel::newComponentPool(); \
    return ::vel::takeFrom(pool, size);                              \
  }                                                                  \
  static void operator delete(void* p) noexcept {                    \
    ::vel::Component::operator delete(p);                            \
  }

}  // namespace vel
