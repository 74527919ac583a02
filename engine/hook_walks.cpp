#include "engine/hook_walks.h"

#include "engine/engine_access.h"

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

// Asks for the cache lines of `o` that a walk reads (its flags, children and components).
void prefetchWalked(const GameObject* o) {
  const char* at = reinterpret_cast<const char*>(o);
  for (std::size_t line = 0; line < sizeof(GameObject); line += 64) __builtin_prefetch(at + line);
}

}  // namespace

HookWalks::Walk::Walk(HookWalks& walks, GameObject& root, Visit visit)
    : walks_(walks), depth_(walks.depth_++) {
  if (walks.pending_.size() <= depth_) walks.pending_.emplace_back();
  Pending& p = walks.pending_[depth_];
  p.stack.clear();
  p.stack.push_back(&root);
  p.visit = visit;
  p.listed = false;
}

HookWalks::Walk::~Walk() {
  walks_.pending_[depth_].stack.clear();
  --walks_.depth_;
}

GameObject* HookWalks::Walk::next() {
  Pending& p = walks_.pending_[depth_];
  const bool shownOnly = p.visit == Visit::ShownWithComponents;
  while (!p.stack.empty()) {
    GameObject* x = p.stack.back();
    p.stack.pop_back();
    if (p.listed) return x;
    if (shownOnly && (!x->activeSelf() || x->destroyed())) continue;
    // The object visited after this one's subtree is fetched meanwhile: in a herd, the next
    // animal's root while this animal's hooks run.
    if (!p.stack.empty()) prefetchWalked(p.stack.back());
    // Its children before its hooks run: the order is the structure's as the walk found it.
    const auto& kids = EngineAccess::children(*x);
    for (std::size_t i = kids.size(); i-- > 0;) p.stack.push_back(kids[i]);
    if (!shownOnly || !EngineAccess::components(*x).empty()) return x;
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
