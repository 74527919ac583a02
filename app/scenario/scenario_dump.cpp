/*
 * Turns live scene objects into indented JSON by walking down from the top: an object writes its
 * own state, then its components with their bound fields, then its children by recursion. The two
 * entry points differ in where the walk starts, at one object or at each live root of a scene. A
 * single writer is passed through the whole walk, so every helper must close what it opened before
 * it returns.
 */
#include "app/scenario/scenario_dump.h"

#include "app/scenario/scenario_query.h"
#include "engine/engine.h"
#include "engine/json_writer.h"
#include "platform/format.h"

namespace vel::app {

namespace {

// Floats as the game writes them (0.1, not 0.100000001).
double shortFloat(float f) {
  return std::stod(general(f));
}

void writeVector(json::Writer& w, const Vec3& p) {
  w.beginArray().value(shortFloat(p.x)).value(shortFloat(p.y)).value(shortFloat(p.z)).endArray();
}

void writeValue(json::Writer& w, const Value& v, const FieldInfo& f) {
  struct Visit {
    json::Writer& w;
    const FieldInfo& f;
    void operator()(bool b) const { w.value(b); }
    void operator()(std::int32_t i) const {
      // An enum is written by name. A number that no name covers falls through to the plain
      // integer, so an unexpected value still shows in the dump.
      if (f.kind == ValueKind::Enum && f.enumNames)
        for (const auto& [name, value] : *f.enumNames)
          if (value == i) {
            w.value(name);
            return;
          }
      w.value(i);
    }
    void operator()(float x) const { w.value(shortFloat(x)); }
    void operator()(const std::string& s) const { w.value(s); }
    void operator()(const Vec3& p) const { writeVector(w, p); }
    // References are written as the path of the object they lead to and are not followed, so two
    // components that refer to each other cannot make the dump run forever.
    void operator()(GameObject* o) const { o ? w.value(o->path()) : w.null(); }
    void operator()(Component* c) const { c ? w.value(c->object().path()) : w.null(); }
  };
  std::visit(Visit{w, f}, v);
}

void writeComponent(json::Writer& w, Engine& engine, Component& c) {
  const ClassBinding& b = c.classBinding();
  w.beginObject();
  w.key("type").value(b.typeName);
  w.key("enabled").value(c.enabled());
  // A reference to a removed object dangles: show it as null.
  auto read = [&](const FieldInfo& f, std::size_t i, Value& v) {
    if (!readField(c, f, i, v)) return false;
    if (auto* o = std::get_if<GameObject*>(&v); o && *o && !inScene(engine, *o)) *o = nullptr;
    if (auto* k = std::get_if<Component*>(&v); k && *k && !inScene(engine, *k)) *k = nullptr;
    return true;
  };
  for (const FieldInfo& f : b.fields) {
    Value v;
    if (f.isArray) {
      w.key(f.name).beginArray();
      const std::size_t n = fieldSize(c, f);
      for (std::size_t i = 0; i < n; ++i) {
        // An element that cannot be read becomes null and is not skipped, which keeps the elements
        // after it at their own index.
        if (read(f, i, v))
          writeValue(w, v, f);
        else
          w.null();
      }
      w.endArray();
    } else if (read(f, 0, v)) {
      // The key is written only once the read has succeeded, so an unreadable single field is left
      // out entirely and no key stands without a value.
      writeValue(w.key(f.name), v, f);
    }
  }
  w.endObject();
}

void writeObject(json::Writer& w, Engine& engine, GameObject& o) {
  w.beginObject();
  w.key("name").value(o.name());
  w.key("path").value(o.path());
  w.key("tag").value(o.tag());
  w.key("active").value(o.activeSelf());
  w.key("visible").value(o.activeInHierarchy());
  writeVector(w.key("position"), o.position());
  w.key("components").beginArray();
  for (const auto& c : o.components()) writeComponent(w, engine, *c);
  w.endArray();
  w.key("children").beginArray();
  // Destroyed children may still be listed under their parent; they are passed over together with
  // their subtrees.
  for (GameObject* child : o.children())
    if (child && !child->destroyed()) writeObject(w, engine, *child);
  w.endArray();
  w.endObject();
}

constexpr int kIndent = 2;

}  // namespace

std::string dumpObject(Engine& engine, GameObject& object) {
  json::Writer w(kIndent);
  writeObject(w, engine, object);
  return w.text();
}

std::string dumpScene(Engine& engine, const Scene& scene) {
  json::Writer w(kIndent);
  w.beginObject().key("scene").value(scene.name).key("objects").beginArray();
  for (GameObject* r : scene.roots)
    if (r && !r->destroyed()) writeObject(w, engine, *r);
  w.endArray().endObject();
  return w.text();
}

}  // namespace vel::app
