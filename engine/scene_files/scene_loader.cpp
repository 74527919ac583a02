// The scene loader's entry point, its run through the passes (loader.h) and its error lines:
// each names the file and the place, and past the limit they are only counted.
#include "engine/scene_files/scene_loader.h"

#include <exception>
#include <string_view>
#include <utility>

#include "engine/scene_files/loader.h"

namespace vel {

namespace scene_files {

namespace fs = std::filesystem;

// The error count is taken at construction, so lines the caller already had in the list do not use
// up this load's limit.
Loader::Loader(const ComponentRegistry& registry, const fs::path& folder,
               std::vector<std::string>& errors, const SceneLimits& limits)
    : registry_(registry), errors_(errors), limits_(limits), firstError_(errors.size()) {
  std::error_code ec;
  // The folder gets the same canonical form as the files later compared with it. An empty folder
  // means the working directory, and if resolving fails the path is only made absolute and tidied
  // as text.
  folder_ = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
  if (ec) folder_ = fs::absolute(folder, ec).lexically_normal();
  // Trailing slashes are cut because the inside check expects the "/" to follow this text. A
  // folder of "/" becomes empty, and then each absolute path counts as inside.
  folderText_ = folder_.string();
  while (!folderText_.empty() && folderText_.back() == '/') folderText_.pop_back();
}

void Loader::error(const std::string* file, const ObjectNode* node, std::string_view where,
                   const std::string& what) {
  // Only lines of this load count: with 3 earlier lines and a limit of 100, the 101st error is
  // counted in dropped_ instead of stored.
  if (errors_.size() - firstError_ >= limits_.errors) {
    ++dropped_;
    return;
  }
  std::string line = file != nullptr ? *file : std::string();
  const std::string path = node != nullptr ? pathOf(*node) : std::string();
  // Empty parts leave no stray separator: file "a.json", no node, an empty place and the message
  // "bad" give "a.json: bad".
  for (std::string_view part : {std::string_view(path), where, std::string_view(what)}) {
    if (part.empty()) continue;
    if (!line.empty()) line += ": ";
    line += part;
  }
  errors_.push_back(std::move(line));
}

// "Probe.speed", "Probe.weights[1]", "Button.onClick[0].target": built only for a message.
std::string Loader::fieldWhere(const ComponentNode& cn, const FieldEntry& fe,
                               std::size_t index) const {
  std::string where(cn.type);
  where += '.';
  where += fe.shownAs.empty() ? fe.key : fe.shownAs;
  if (index != std::string::npos) {
    where += "[" + std::to_string(index) + "]";
    where += fe.elementSuffix;
  }
  return where;
}

// Passing a limit ends the whole load, unlike an ordinary error: expandList stops at its next
// entry and load() skips the later passes. The result is false so that a caller can return it
// directly.
bool Loader::limit(const std::string* file, const std::string& what) {
  error(file, nullptr, "", what);
  stopped_ = true;
  return false;
}

// Documents, nodes and messages keep the returned pointer, so strings_ must not move its elements
// as it grows.
const std::string* Loader::intern(std::string s) {
  strings_.push_back(std::move(s));
  return &strings_.back();
}

bool Loader::load(Scene& scene, const fs::path& file) {
  const Document* doc = openDocument(file.native(), false, nullptr, nullptr, "");
  // Null means only that there is no such file. One that could not be read or parsed comes back
  // with a null root, its error already reported, and checkTop turns it away.
  if (doc == nullptr) {
    errors_.push_back(file.lexically_normal().string() + ": file not found");
    return false;
  }
  if (!checkTop(*doc, "objects", true)) return false;

  root_.isSceneRoot = true;
  // The scene file is itself an open document, so including it again from below is found as a
  // cycle.
  open_.push_back(doc);
  expandList(*doc->root->find("objects"), doc->shown, root_);
  open_.pop_back();
  // After a limit the tree is incomplete and is not built. Ordinary errors do not stop here, so
  // one load can report mistakes from all the passes.
  if (!stopped_) {
    expandShorthands();
    prepare(scene);
    for (ObjectNode* node : root_.children) build(*node, scene, nullptr);
    resolveReferences();
  }
  // This line is added directly, since error() is already full and would only count it.
  if (dropped_ > 0)
    errors_.push_back(*doc->shown + ": " + std::to_string(dropped_) + " more errors not shown");
  return !failed();
}

}  // namespace scene_files

bool loadSceneFile(const ComponentRegistry& registry, Scene& scene,
                   const std::filesystem::path& folder, const std::filesystem::path& file,
                   std::vector<std::string>& errors, const SceneLimits& limits) {
  try {
    // The loader lives for this call only, so references must be resolved before load() returns.
    scene_files::Loader loader(registry, folder, errors, limits);
    return loader.load(scene, file);
  } catch (const std::exception& e) {
    // The checks above should leave nothing to throw; a slip still must not escape a load.
    errors.push_back(file.lexically_normal().string() + ": cannot load the scene: " + e.what());
    return false;
  }
}

}  // namespace vel
