// The scene loader's prefabs (loader.h): an instance takes the prefab's object under its own
// name, with its own transform keys, component overrides and extra children.
#include <string_view>

#include "engine/scene_files/loader.h"

namespace vel::scene_files {

// The entry must already have a "prefab" key. The prefab's object is parsed first and the
// instance's own keys are laid over it, each tagged with the instance's file, so an error in an
// override names the file that wrote it and not the prefab.
void Loader::instantiate(const Json& entry, const std::string* file, ObjectNode& parent) {
  static constexpr std::string_view kKeys[] = {"prefab",    "name",    "position", "rotation",
                                               "scale",     "active",  "tag",      "layer",
                                               "overrides", "children"};
  for (std::size_t i = 0; i < entry.size(); ++i) {
    bool known = false;
    for (std::string_view k : kKeys) known = known || entry.key(i) == k;
    // An unknown key is reported, but the instance is still built, so further errors in it show up
    // in the same load.
    if (!known) error(file, &parent, "\"prefab\"", "unknown key " + inQuotes(entry.key(i)));
  }
  const Document* doc = openReferenced(*entry.find("prefab"), file, parent, "prefab");
  // enter comes last because its success must be matched by the pop_back below; the earlier checks
  // can return with open_ as it was.
  if (doc == nullptr || !checkTop(*doc, "object", false) || !enter(*doc, file, parent, "prefab"))
    return;
  const SourcedValue name{entry.find("name"), file};
  ObjectNode* node = parseObject(*doc->root->find("object"), doc->shown, parent, &name);
  // Popped before the null check, so that a failed parse does not leave the prefab listed as open.
  open_.pop_back();
  if (node == nullptr) return;

  for (std::size_t i = 0; i < entry.size(); ++i)
    takeObjectKey(*node, entry.key(i), SourcedValue{&entry[i], file});
  // Overrides go before the extra children, so their paths are matched against the prefab's own
  // objects and an added child of the same name cannot make a step ambiguous.
  if (const Json* overrides = entry.find("overrides")) applyOverrides(*overrides, file, *node);
  if (const Json* children = entry.find("children")) {
    if (children->isArray())
      expandList(*children, file, *node);
    else
      error(file, node, "\"children\"", "expected an array, got " + describe(*children));
  }
  parent.children.push_back(node);
}

// "TypeName" overrides a component of the prefab's root; "Child/Sub:TypeName" one of a
// descendant. The first component of that type on the object takes the fields.
void Loader::applyOverrides(const Json& overrides, const std::string* file, ObjectNode& root) {
  if (!overrides.isObject()) {
    error(file, &root, "\"overrides\"", "expected an object, got " + describe(overrides));
    return;
  }
  for (std::size_t k = 0; k < overrides.size(); ++k) {
    const std::string_view key = overrides.key(k);
    const Json& fields = overrides[k];
    const auto where = [key] { return "overrides " + inQuotes(key); };  // for messages
    // The last colon splits the key: "Arm/Hand:Button" gives sub "Arm/Hand" and type "Button".
    // Without a colon the whole key is the type and the target stays the root.
    const std::size_t colon = key.rfind(':');
    const std::string_view sub = colon == std::string_view::npos ? "" : key.substr(0, colon);
    const std::string_view type = colon == std::string_view::npos ? key : key.substr(colon + 1);
    ObjectNode* target = &root;
    if (!sub.empty()) {
      std::string why;
      target = walkPath(&root, sub, sub, why);
      if (target == nullptr) {
        error(file, &root, where(), why + " in the prefab");
        continue;
      }
    }
    if (!fields.isObject()) {
      error(file, &root, where(), "expected an object of fields, got " + describe(fields));
      continue;
    }
    ComponentNode* comp = nullptr;
    for (auto& cn : target->components)
      if (cn.type == type && comp == nullptr) comp = &cn;
    if (comp == nullptr) {
      error(file, &root, where(),
            "the prefab's object " + inQuotes(sub.empty() ? "." : sub) + " has no " +
                std::string(type) + " component");
      continue;
    }
    // Taken before the loop, as set appends. With 3 fields in the component and an override of 2,
    // one of them new, both searches cover the first 3 entries and the list ends with 4.
    const std::size_t own = comp->fields.size();
    comp->fields.reserve(own + fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      comp->set(fields.key(i), {&fields[i], file}, own);
  }
}

}  // namespace vel::scene_files
