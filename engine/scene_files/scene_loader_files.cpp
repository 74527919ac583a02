// The scene loader's first pass, reading (loader.h): files read once each and kept inside the
// scenes folder, includes expanded in place with cycles and depth refused, and every object
// with its components turned into a node of the tree.
#include <string_view>

#include "engine/files/data_files.h"
#include "engine/scene_files/loader.h"

namespace vel::scene_files {

namespace fs = std::filesystem;

namespace {

// Paths in messages are cut too, since a file can name any path.
constexpr std::size_t kPathShown = 200;

// Whether the canonical path `p` lies inside the canonical folder `root` (no trailing "/").
bool inside(std::string_view p, std::string_view root) {
  // The test for a slash after the prefix keeps /a/scenes2/x out of /a/scenes. It compares text
  // only, so both paths must be canonical: a .. or a link left in p would make the answer
  // meaningless.
  return p.starts_with(root) && (p.size() == root.size() || p[root.size()] == '/');
}

}  // namespace

// A quick join for the usual relative path; an empty result means that the path needs the full
// normalisation in openReferenced(), not that it is wrong. Each leading .. drops one folder from
// that of file. From /a/scenes/x.json, ../p/b.json cuts dir to /a and sets rest to 3, giving
// /a/p/b.json.
std::string joinNormal(std::string_view file, std::string_view rel) {
  std::size_t slash = file.rfind('/');
  if (slash == std::string_view::npos || slash == 0 || rel.empty() || rel.front() == '/') return {};
  std::string_view dir = file.substr(0, slash);
  bool leading = true;
  std::size_t rest = 0;  // where the names after the leading "../" begin
  for (std::size_t pos = 0; pos <= rel.size();) {
    std::size_t end = rel.find('/', pos);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view name = rel.substr(pos, end - pos);
    // An empty name comes from a doubled or trailing slash. The loop also runs with pos at
    // rel.size() so that a trailing slash is seen here.
    if (name.empty() || name == ".") return {};
    if (name == "..") {
      if (!leading || end == rel.size()) return {};
      slash = dir.rfind('/');
      if (slash == std::string_view::npos || slash == 0) return {};
      const std::string_view up = dir.substr(slash + 1);
      if (up.empty() || up == "." || up == "..") return {};
      dir = dir.substr(0, slash);
      rest = end + 1;
    } else {
      leading = false;
    }
    pos = end + 1;
  }
  std::string out;
  out.reserve(dir.size() + 1 + rel.size() - rest);
  out.append(dir).append(1, '/').append(rel.substr(rest));
  return out;
}

// Stores the value with its file and leaves its type unchecked at this point. Returns false for a
// key not listed here, which parseObject() then reports.
bool Loader::takeObjectKey(ObjectNode& node, std::string_view key, const SourcedValue& v) {
  if (key == "tag")
    node.tag = v;
  else if (key == "layer")
    node.layer = v;
  else if (key == "active")
    node.active = v;
  else if (key == "position")
    node.position = v;
  else if (key == "rotation")
    node.rotation = v;
  else if (key == "scale")
    node.scale = v;
  else
    return false;
  return true;
}

// Reads a file once per load (nullptr: there is no such file); a file that fails reports its
// error once. Every file must lie inside the scenes folder, also through a link.
const Loader::Document* Loader::openDocument(const std::string& file, bool normal,
                                             const std::string* fromFile, const ObjectNode* at,
                                             std::string_view what) {
  // Most references name a file already seen the same way: skip the file system for them.
  auto [seen, first] = byPath_.try_emplace(file);
  if (!first) return seen->second;
  std::string canonical;
  if (!canonicalFile(file, canonical)) {
    byPath_.erase(seen);
    return nullptr;
  }
  // byPath_ is keyed by the path as given and parsed_ by the canonical one, so two spellings of a
  // file, or a link to it, share one Document. Pointers to these are kept in byPath_ and open_, so
  // parsed_ must not move its elements as it grows.
  auto [it, fresh] = parsed_.try_emplace(std::move(canonical));
  Document& doc = it->second;
  // Recorded before the checks below, so a file that is refused or does not parse is remembered
  // too, and later uses return it without a second message.
  seen->second = &doc;
  if (!fresh) return &doc;
  doc.shown = intern(normal ? file : fs::path(file).lexically_normal().string());
  if (!inside(it->first, folderText_)) {
    const std::string whose = what.empty() ? "the scene file" : std::string(what) + " file";
    error(fromFile != nullptr ? fromFile : doc.shown, at, "",
          whose + " " + inQuotes(*doc.shown, kPathShown) + " is outside the scenes folder " +
              inQuotes(folder_.string(), kPathShown));
    return &doc;
  }
  std::string text, why;
  doc.bytes = 0;
  if (files::readFile(file, limits_.fileBytes, text, why) != files::Read::ok) {
    error(doc.shown, nullptr, "", why);
    return &doc;
  }
  // Taken before the text is moved away. The moved text goes to the parseJson() overload that
  // keeps it in arena_, so the document's plain strings can point into it.
  doc.bytes = text.size();
  if ((doc.root = parseJson(std::move(text), limits_.jsonDepth, arena_, why)) == nullptr)
    error(doc.shown, nullptr, "", why);
  return &doc;
}

// The canonical path of an existing file (false: there is none). A file that is not a link is
// its folder's canonical path and its name, and the folders are few: each is resolved once.
bool Loader::canonicalFile(const std::string& file, std::string& out) {
  std::error_code ec;
  const std::size_t slash = file.rfind('/');
  const std::string_view name =
      std::string_view(file).substr(slash == std::string::npos ? 0 : slash + 1);
  const auto status = fs::symlink_status(file, ec);
  if (ec || !fs::exists(status)) return false;
  // These names cannot simply be added to the folder's path: a link leads elsewhere, and an empty
  // name, . or .. stands for a folder.
  if (!fs::is_symlink(status) && !name.empty() && name != "." && name != "..") {
    const std::string dir = slash == std::string::npos ? "."
                            : slash == 0               ? "/"
                                                       : file.substr(0, slash);
    // A folder that cannot be resolved stays in the cache as an empty string, so it is not tried
    // again and its files take the slower way below.
    auto [known, fresh] = canonicalDirs_.try_emplace(dir);
    if (fresh) {
      const fs::path canonicalDir = fs::canonical(dir, ec);
      if (!ec) known->second = canonicalDir.string();
    }
    if (!known->second.empty()) {
      out = known->second;
      if (out.back() != '/') out += '/';
      out += name;
      return true;
    }
  }
  if (!fs::exists(file, ec)) return false;
  fs::path canonical = fs::weakly_canonical(file, ec);
  if (ec) canonical = fs::absolute(file, ec).lexically_normal();
  out = canonical.string();
  return true;
}

const Loader::Document* Loader::openReferenced(const Json& ref, const std::string* fromFile,
                                               const ObjectNode& at, const char* what) {
  const auto where = [what] { return std::string("\"") + what + "\""; };  // for messages
  if (!ref.isString() || ref.str().empty()) {
    error(fromFile, &at, where(), "expected a file path, got " + describe(ref));
    return nullptr;
  }
  if (ref.str().front() == '/') {
    error(fromFile, &at, where(), "file " + describe(ref) + " must be relative to this file");
    return nullptr;
  }
  if (++expansions_ > limits_.expansions) {
    limit(fromFile, "more than " + std::to_string(limits_.expansions) +
                        " includes and prefabs in the scene (the limit)");
    return nullptr;
  }
  std::string file = joinNormal(*fromFile, ref.str());
  if (file.empty())
    file = (fs::path(*fromFile).parent_path() / fs::path(ref.str())).lexically_normal().string();
  const Document* doc = openDocument(file, true, fromFile, &at, what);
  if (doc == nullptr) {
    error(fromFile, &at, where(),
          std::string(what) + " file " + describe(ref) + " not found (" +
              inQuotes(file, kPathShown) + ")");
    return nullptr;
  }
  // A file is read once but expanded at each use: its bytes count at each use too, so a large
  // file included many times is stopped however few the entries.
  expandedBytes_ += doc->bytes;
  // With the default limits, a file of 8 MiB used alone reaches exactly 64 MiB at its eighth use,
  // which is allowed; the ninth fails.
  if (expandedBytes_ > limits_.expandedBytes) {
    limit(fromFile, "more than " + std::to_string(limits_.expandedBytes) +
                        " bytes of includes and prefabs expanded in the scene (the limit)");
    return nullptr;
  }
  return doc;
}

bool Loader::checkTop(const Document& doc, const char* listKey, bool isArray) {
  // No message here: openDocument() has already reported why there is no root.
  if (doc.root == nullptr) return false;
  const Json& top = *doc.root;
  const Json* list = top.find(listKey);
  if (list == nullptr || (isArray ? !list->isArray() : !list->isObject())) {
    error(doc.shown, nullptr, "",
          std::string("expected an object with \"") + listKey + "\"" +
              (isArray ? " (an array of objects)" : " (the root object)"));
    return false;
  }
  for (std::size_t i = 0; i < top.size(); ++i)
    if (top.key(i) != listKey) error(doc.shown, nullptr, "", "unknown key " + inQuotes(top.key(i)));
  return true;
}

// Opens an include or prefab inside the ones being expanded: refuses cycles and chains past
// the limit.
bool Loader::enter(const Document& doc, const std::string* fromFile, const ObjectNode& at,
                   const char* what) {
  // Comparing addresses is enough, since openDocument() gives one Document per canonical file. If
  // a.json includes b.json and that includes a.json, the message reads a.json -> b.json -> a.json.
  for (const Document* open : open_) {
    if (open != &doc) continue;
    std::string chain;
    for (const Document* entry : open_) chain += *entry->shown + " -> ";
    error(fromFile, &at, std::string("\"") + what + "\"",
          std::string(what) + " cycle: " + chain + *doc.shown);
    return false;
  }
  if (open_.size() >= limits_.includeDepth)
    return limit(doc.shown, "includes and prefabs nested deeper than " +
                                std::to_string(limits_.includeDepth) + " files (the limit)");
  // Pushed only when both tests pass. The caller pops it after expanding the contents; otherwise a
  // later use of the same file would look like a cycle.
  open_.push_back(&doc);
  return true;
}

void Loader::expandList(const Json& list, const std::string* file, ObjectNode& parent) {
  for (const Json& entry : list.items()) {
    // Tested before each entry, so once the flag is set the lists at every level of the recursion
    // end without building more nodes.
    if (stopped_) return;
    expandEntry(entry, file, parent);
  }
}

void Loader::expandEntry(const Json& entry, const std::string* file, ObjectNode& parent) {
  if (!entry.isObject()) {
    error(file, &parent, "",
          std::string("an entry of \"") + (parent.isSceneRoot ? "objects" : "children") + "\" is " +
              describe(entry) + ", not an object");
    return;
  }
  if (const Json* include = entry.find("include")) {
    for (std::size_t i = 0; i < entry.size(); ++i)
      if (entry.key(i) != "include")
        error(file, &parent, "\"include\"", "unknown key " + inQuotes(entry.key(i)));
    const Document* doc = openReferenced(*include, file, parent, "include");
    // enter() comes last because its push must be matched by the pop_back() below; a failure in an
    // earlier test leaves open_ as it was.
    if (doc == nullptr || !checkTop(*doc, "objects", true) || !enter(*doc, file, parent, "include"))
      return;
    // The included objects go straight under parent, so an include adds no level to the tree.
    // Passing doc->shown makes the paths inside them relative to the included file.
    expandList(*doc->root->find("objects"), doc->shown, parent);
    open_.pop_back();
  } else if (entry.has("prefab")) {
    instantiate(entry, file, parent);
  } else if (ObjectNode* node = parseObject(entry, file, parent, nullptr)) {
    parent.children.push_back(node);
  }
}

ObjectNode* Loader::newNode(const std::string* file, ObjectNode& parent) {
  // Objects nest through parseObject(), expandList() and expandEntry() calling one another, so
  // this limit also bounds that recursion. At a limit of 50, a parent at depth 50 can have no
  // children.
  if (parent.depth + 1 > limits_.objectDepth) {
    limit(file, "objects nested deeper than " + std::to_string(limits_.objectDepth) +
                    " levels (the limit)");
    return nullptr;
  }
  if (nodes_.size() >= limits_.objects) {
    limit(file,
          "more than " + std::to_string(limits_.objects) + " objects in the scene (the limit)");
    return nullptr;
  }
  // Parents, children and callers hold pointers to nodes, so nodes_ must keep its elements in
  // place while it grows.
  ObjectNode& node = nodes_.emplace_back();
  node.file = file;
  node.parent = &parent;
  node.depth = parent.depth + 1;
  return &node;
}

// Builds the node of an object (not yet linked into its parent's children).
ObjectNode* Loader::parseObject(const Json& j, const std::string* file, ObjectNode& parent,
                                const SourcedValue* nameOverride) {
  ObjectNode* node = newNode(file, parent);
  if (node == nullptr) return nullptr;
  // The name travels with the file it came from, so that a wrong override is reported in the file
  // that gave it, not in this one.
  SourcedValue name{j.find("name"), file};
  if (nameOverride != nullptr && nameOverride->value != nullptr) name = *nameOverride;
  // Name errors are placed at the parent, since the node has no usable name yet. The substitute
  // name lets the rest of the object be checked in the same load.
  if (name.value == nullptr) {
    error(file, &parent, "", "an object has no \"name\"");
    node->name = "(unnamed)";
  } else if (!name.value->isString()) {
    error(name.file, &parent, "\"name\"", "expected a string, got " + describe(*name.value));
    node->name = "(unnamed)";
  } else {
    node->name = name.value->str();
    if (node->name.find('/') != std::string_view::npos)
      error(name.file, &parent, "\"name\"", inQuotes(node->name) + " must not contain \"/\"");
  }

  const Json* components = nullptr;
  const Json* children = nullptr;
  // Components and children are only noted in this loop and handled after it, so the node's own
  // keys are complete before its subtree is built, in whatever order the file has them.
  for (std::size_t i = 0; i < j.size(); ++i) {
    const std::string_view key = j.key(i);
    if (key == "name") continue;
    if (key == "components")
      components = &j[i];
    else if (key == "children")
      children = &j[i];
    else if (!takeObjectKey(*node, key, SourcedValue{&j[i], file}))
      error(file, node, "", "unknown key " + inQuotes(key));
  }
  if (components != nullptr) parseComponents(*components, file, *node);
  if (children != nullptr) {
    if (children->isArray())
      expandList(*children, file, *node);
    else
      error(file, node, "\"children\"", "expected an array, got " + describe(*children));
  }
  return node;
}

void Loader::parseComponents(const Json& list, const std::string* file, ObjectNode& node) {
  if (!list.isArray()) {
    error(file, &node, "\"components\"", "expected an array, got " + describe(list));
    return;
  }
  node.components.reserve(list.size());
  for (const Json& c : list.items()) {
    const Json* type = c.find("type");
    if (type == nullptr || !type->isString()) {
      error(file, &node, "\"components\"",
            "each component must be an object with a \"type\" string, got " + describe(c));
      continue;
    }
    ComponentNode& cn = node.components.emplace_back();
    cn.type = type->str();
    cn.file = file;
    // A type was found, so size() is at least 1 and the subtraction cannot wrap. A component with
    // the keys type and range gets room for one field.
    cn.fields.reserve(c.size() - 1);
    for (std::size_t i = 0; i < c.size(); ++i)
      if (c.key(i) != "type") cn.fields.push_back({c.key(i), {&c[i], file}, {}, {}, nullptr});
  }
}

}  // namespace vel::scene_files
