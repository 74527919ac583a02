// The scene loader's second pass, shorthands (loader.h): keys that stand for several plain
// fields, expanded into them before any field is written.
#include <string_view>

#include "engine/registry.h"
#include "engine/scene_files/loader.h"
#include "engine/scene_files/scene_values.h"

namespace vel::scene_files {

namespace {

// Keys that stand for several plain fields, expanded before any field is written: a
// Button's "onClick" list fills its four parallel arrays.
struct Shorthand {
  std::string_view type, key;
  // The index is that of the shorthand's entry in the component's fields. The function removes
  // that entry and may append others, so the index is stale once it returns.
  void (Loader::*expand)(ObjectNode&, ComponentNode&, std::size_t);
};

}  // namespace

void Loader::expandShorthands() {
  static const Shorthand kShorthands[] = {{"Button", "onClick", &Loader::expandClicks}};
  for (ObjectNode& node : nodes_)
    for (ComponentNode& cn : node.components)
      for (const Shorthand& s : kShorthands) {
        if (cn.type != s.type) continue;
        // The search stops at the first entry with the key. The break is needed because the
        // expansion has just erased entry i and changed the list being walked.
        for (std::size_t i = 0; i < cn.fields.size(); ++i)
          if (cn.fields[i].key == s.key) {
            (this->*s.expand)(node, cn, i);
            break;
          }
      }
}

// "onClick": [{"target", "component", "operation", "argument"}] becomes the arrays targets,
// components, operations and arguments, each binding checked against the registry here.
void Loader::expandClicks(ObjectNode& node, ComponentNode& cn, std::size_t at) {
  // Copied, because the erase below shifts the list and would leave a reference on another entry.
  // The JSON it points to lies outside the list and is not affected.
  const FieldEntry entry = cn.fields[at];
  // Erased before the checks, so "onClick" is gone from the fields even when the expansion ends in
  // an error.
  cn.fields.erase(cn.fields.begin() + static_cast<std::ptrdiff_t>(at));
  const Json& list = *entry.value.value;
  const std::string* file = entry.value.file;
  const std::string base = std::string(cn.type) + ".onClick";
  // One of the four arrays is enough for a conflict. The arrays written out then stay as they are
  // and the "onClick" list is dropped.
  for (const char* name : {"targets", "components", "operations", "arguments"}) {
    if (cn.find(name) != nullptr) {
      error(file, &node, base,
            "give either \"onClick\" or the arrays targets, components, operations and "
            "arguments, not both");
      return;
    }
  }
  if (!list.isArray()) {
    error(file, &node, base, "expected an array, got " + describe(list));
    return;
  }
  // These grow in step, one element per binding. The first four become fields; types repeats the
  // component names for the later check that each target carries its component.
  std::pmr::vector<Json> targets(&tree_), components(&tree_), operations(&tree_), arguments(&tree_),
      types(&tree_);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // A binding in error keeps its place, so later ones keep their indexes.
    targets.push_back(Json{});
    components.push_back(arena_.string(""));
    operations.push_back(arena_.string(""));
    arguments.push_back(arena_.string(""));
    types.push_back(arena_.string(""));
    const Json& e = list[i];
    const auto where = [&base, i] { return base + "[" + std::to_string(i) + "]"; };  // messages
    if (!e.isObject()) {
      error(file, &node, where(), "expected an object, got " + describe(e));
      continue;
    }
    // An unknown key is reported without giving up the binding, which is still checked and stored
    // if the rest holds.
    for (std::size_t k = 0; k < e.size(); ++k) {
      const std::string_view key = e.key(k);
      if (key != "target" && key != "component" && key != "operation" && key != "argument")
        error(file, &node, where(), "unknown key " + inQuotes(key));
    }
    const Json* target = e.find("target");
    const Json* type = e.find("component");
    const Json* operation = e.find("operation");
    // A missing "argument" is not an error here, since whether one is needed depends on the
    // operation; clickArgument decides that once the operation is known.
    if (target == nullptr || !target->isString() || type == nullptr || !type->isString() ||
        operation == nullptr || !operation->isString()) {
      error(file, &node, where(),
            "needs \"target\" (a path), \"component\" and \"operation\" (strings)");
      continue;
    }
    // The type is looked up before the operation because operations belong to a class: the same
    // name may exist on one component type and not on another.
    const ClassBinding* targetType = registry_.find(type->str());
    if (targetType == nullptr) {
      error(file, &node, where(), "unknown component type " + inQuotes(type->str()));
      continue;
    }
    const OperationInfo* op = targetType->operation(operation->str());
    if (op == nullptr) {
      error(file, &node, where(),
            std::string(type->str()) + " has no operation " + inQuotes(operation->str()));
      continue;
    }
    std::string argument, why;
    if (!clickArgument(e.find("argument"), *op, argument, why)) {
      error(file, &node, where() + ".argument", why);
      continue;
    }
    // Reached after the checks above have passed, so a row is filled whole or keeps its
    // placeholders. In a list of 3 whose second binding fails, each array still has 3 elements and
    // the third binding stays at index 2.
    targets.back() = *target;
    components.back() = *type;
    operations.back() = *operation;
    arguments.back() = arena_.string(argument);
    types.back() = *type;
  }
  auto add = [&](std::string_view key, const std::pmr::vector<Json>& items, std::string_view suffix,
                 const Json* required) {
    // The field entry keeps a pointer to this value, so it is taken from the arena; a local Json
    // would be gone when the function returns.
    Json* value = arena_.values(1);
    *value = arena_.array(items);
    cn.fields.push_back({key, {value, file}, "onClick", suffix, required});
  };
  Json* required = arena_.values(1);
  *required = arena_.array(types);
  // Targets alone get a suffix and the required types, as they are the references resolved later.
  // An error in the third one can then be shown at onClick[2].target, the place the designer
  // wrote, and not at an array that is not in the file.
  add("targets", targets, ".target", required);
  add("components", components, "", nullptr);
  add("operations", operations, "", nullptr);
  add("arguments", arguments, "", nullptr);
}

}  // namespace vel::scene_files
