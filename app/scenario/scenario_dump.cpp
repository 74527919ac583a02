/*
 * Writes objects of a running scene as JSON text, for reading and comparing by eye. dumpScene and
 * dumpObject both rest on objectJson, which walks the object tree downwards and calls
 * componentJson for each component; that in turn reads the bound fields and passes each value to
 * valueJson. References between objects appear as paths and are not followed, so objects that
 * point at each other cannot make the walk endless.
 */
#include "app/scenario/scenario_dump.h"

#include <nlohmann/json.hpp>

#include "app/scenario/scenario_query.h"
#include "engine/engine.h"
#include "platform/format.h"

namespace vel::app {

namespace {

using json = nlohmann::ordered_json;  // keys in the order written: name first

// Floats as the game writes them (0.1, not 0.100000001).
double shortFloat(float f) {
  // Widening 0.1f directly gives about 0.10000000149; going through the short text gives the
  // double nearest to 0.1, which JSON prints as 0.1.
  return std::stod(general(f));
}

// std::visit needs an overload for each type a Value can hold, so a new alternative needs one here
// too.
json valueJson(const Value& v, const FieldInfo& f) {
  struct Visit {
    const FieldInfo& f;
    json operator()(bool b) const { return b; }
    json operator()(std::int32_t i) const {
      // An enum value without a name falls through and is written as its number.
      if (f.kind == ValueKind::Enum && f.enumNames)
        for (const auto& [name, value] : *f.enumNames)
          if (value == i) return name;
      return i;
    }
    json operator()(float x) const { return shortFloat(x); }
    json operator()(const std::string& s) const { return s; }
    json operator()(const Vec3& p) const {
      return json::array({shortFloat(p.x), shortFloat(p.y), shortFloat(p.z)});
    }
    json operator()(GameObject* o) const { return o ? json(o->path()) : json(nullptr); }
    json operator()(Component* c) const { return c ? json(c->object().path()) : json(nullptr); }
  };
  return std::visit(Visit{f}, v);
}

json componentJson(Engine& engine, Component& c) {
  const ClassBinding& b = c.classBinding();
  json j = json::object();
  j["type"] = b.typeName;
  j["enabled"] = c.enabled();
  // A reference to a removed object dangles: show it as null.
  auto read = [&](const FieldInfo& f, std::size_t i, Value& v) {
    // Clears the local copy `v`, not the component's field, so a dump leaves the scene as it was.
    // This must come before valueJson, which calls path() on the pointer.
    if (!readField(c, f, i, v)) return false;
    if (auto* o = std::get_if<GameObject*>(&v); o && *o && !inScene(engine, *o)) *o = nullptr;
    if (auto* k = std::get_if<Component*>(&v); k && *k && !inScene(engine, *k)) *k = nullptr;
    return true;
  };
  for (const FieldInfo& f : b.fields) {
    Value v;
    // An array element that cannot be read becomes null, so that later elements keep their index.
    // A single field that cannot be read is left out.
    if (f.isArray) {
      json items = json::array();
      std::size_t n = fieldSize(c, f);
      for (std::size_t i = 0; i < n; ++i)
        items.push_back(read(f, i, v) ? valueJson(v, f) : json(nullptr));
      j[f.name] = std::move(items);
    } else if (read(f, 0, v)) {
      j[f.name] = valueJson(v, f);
    }
  }
  return j;
}

json objectJson(Engine& engine, GameObject& o) {
  json j = json::object();
  j["name"] = o.name();
  j["path"] = o.path();
  j["tag"] = o.tag();
  j["active"] = o.activeSelf();
  // "active" is the object's own flag, while this one also depends on its parents, so an active
  // child of an inactive parent shows true and then false.
  j["visible"] = o.activeInHierarchy();
  Vec3 p = o.position();
  j["position"] = json::array({shortFloat(p.x), shortFloat(p.y), shortFloat(p.z)});
  json comps = json::array();
  for (const auto& c : o.components()) comps.push_back(componentJson(engine, *c));
  j["components"] = std::move(comps);
  json kids = json::array();
  for (GameObject* child : o.children())
    if (child && !child->destroyed()) kids.push_back(objectJson(engine, *child));
  j["children"] = std::move(kids);
  return j;
}

}  // namespace

// The replace handler puts U+FFFD where a string holds invalid UTF-8; the default handler would
// throw and lose the whole dump.
std::string dumpObject(Engine& engine, GameObject& object) {
  return objectJson(engine, object).dump(2, ' ', false, json::error_handler_t::replace);
}

std::string dumpScene(Engine& engine, const Scene& scene) {
  json j = json::object();
  j["scene"] = scene.name;
  json roots = json::array();
  for (GameObject* r : scene.roots)
    if (r && !r->destroyed()) roots.push_back(objectJson(engine, *r));
  j["objects"] = std::move(roots);
  return j.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace vel::app
