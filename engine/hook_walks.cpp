#include "engine/hook_walks.h"

#include "engine/engine_access.h"
#include "engine/scene.h"

namespace vel {

namespace {

// Appends the objects of `root`'s subtree that `visit` takes, in scene order.
void collect(GameObject& root, HookWalks::Visit visit, std::vector<GameObject*>& out) {
  if (visit == HookWalks::Visit::Everything) {
    collectSubtree(root, out, false);
    return;
  }
  if (!root.activeSelf() || root.destroyed()) return;
  if (!root.components().empty()) out.push_back(&root);
  for (GameObject* c : root.children()) collect(*c, visit, out);
}

// How far ahead in creation order a walk asks for objects: far enough that they arrive before
// the walk reaches them, with room for a large animal's hooks in between.
constexpr std::size_t kObjectsAhead = 16;
// A walk asks for nothing ahead until it has visited this many objects (1.25 MiB of them, more
// than a core's own cache holds): a smaller subtree is usually cached, where asking costs
// more than it saves.
constexpr std::size_t kAskAheadFrom = 4096;

}  // namespace

HookWalks::Pending& HookWalks::enter(GameObject& root, Visit visit) {
  if (pending_.size() <= depth_) pending_.emplace_back();
  Pending& p = pending_[depth_++];
  p.stack.clear();
  p.stack.push_back(&root);
  p.visit = visit;
  p.listed = false;
  p.visited = 0;
  return p;
}

HookWalks::Walk::Walk(HookWalks& walks, GameObject& root, Visit visit)
    : walks_(walks), pending_(walks.enter(root, visit)) {}

HookWalks::Walk::~Walk() {
  pending_.stack.clear();
  --walks_.depth_;
}

GameObject* HookWalks::Walk::next() {
  std::vector<GameObject*>& stack = pending_.stack;
  const bool shownOnly = pending_.visit == Visit::ShownWithComponents;
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    if (pending_.listed) return x;
    if (shownOnly && (!x->activeSelf() || x->destroyed())) continue;
    // In a large subtree, objects are waited for in memory far more than they are worked on.
    // Those created soon after this one are usually visited soon after it (scenes are built
    // in scene order), and the object visited after this one's subtree (in a herd, the next
    // animal's root) is needed before long whatever the order: both are asked for now.
    const bool askAhead = ++pending_.visited > kAskAheadFrom;
    if (askAhead) {
      prefetchObjectAhead(*x, kObjectsAhead);
      if (!stack.empty()) prefetchObjectLines(stack.back());
    }
    // Its children before its hooks run: the order is the structure's as the walk found it.
    const auto& kids = EngineAccess::children(*x);
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    const auto& comps = EngineAccess::components(*x);
    if (shownOnly && comps.empty()) continue;
    // The caller reads each component's flags next, between hooks that fill the processor:
    // asked for together, they arrive together.
    if (askAhead)
      for (const auto& c : comps) __builtin_prefetch(c.get());
    return x;
  }
  return nullptr;
}

void HookWalks::beforeMove() {
  for (std::size_t d = 0; d < depth_; ++d) {
    Pending& p = pending_[d];
    if (p.listed) continue;
    rest_.clear();
    for (std::size_t k = p.stack.size(); k-- > 0;) collect(*p.stack[k], p.visit, rest_);
    p.stack.assign(rest_.rbegin(), rest_.rend());
    p.listed = true;
  }
  rest_.clear();
}

void HookWalks::reserve(std::size_t objects) {
  if (pending_.empty()) pending_.emplace_back();
  pending_.front().stack.reserve(objects);
}

}  // namespace vel
