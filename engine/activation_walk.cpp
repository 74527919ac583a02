/*
 * Hands out the shown objects of a subtree that have components, parents before children, one per
 * next() call. Each live Walk uses the stack at its own nesting depth in the shared pending_, so
 * walks must end in the reverse order of their start. beforeMove() fixes what is left of the
 * unfinished walks: their stacks of subtree roots become flat lists, which next() then returns
 * without looking at children or shown state again.
 */
#include "engine/activation_walk.h"

#include <algorithm>

#include "engine/engine_access.h"

namespace vel {

namespace {

// Appends the shown objects of `root`'s subtree that have components, in scene order.
void collectShownWithComponents(GameObject& root, std::vector<GameObject*>& out) {
  if (!root.activeSelf() || root.destroyed()) return;
  if (!root.components().empty()) out.push_back(&root);
  for (GameObject* c : root.children()) collectShownWithComponents(*c, out);
}

}  // namespace

ActivationWalks::Walk::Walk(ActivationWalks& walks, GameObject& root)
    : walks_(walks), depth_(walks.depth_++) {
  if (walks.pending_.size() <= depth_) walks.pending_.emplace_back();
  Pending& p = walks.pending_[depth_];
  p.stack.clear();
  p.stack.push_back(&root);
  p.listed = false;
}

ActivationWalks::Walk::~Walk() {
  walks_.pending_[depth_].stack.clear();
  --walks_.depth_;
}

GameObject* ActivationWalks::Walk::next() {
  Pending& p = walks_.pending_[depth_];
  while (!p.stack.empty()) {
    GameObject* x = p.stack.back();
    p.stack.pop_back();
    if (p.listed) return x;
    if (!x->activeSelf() || x->destroyed()) continue;
    // Its children before its hooks run: the order is the structure's as the walk found it.
    const auto& kids = EngineAccess::children(*x);
    for (std::size_t i = kids.size(); i-- > 0;) p.stack.push_back(kids[i]);
    if (!EngineAccess::components(*x).empty()) return x;
  }
  return nullptr;
}

void ActivationWalks::beforeMove() {
  for (std::size_t d = 0; d < depth_; ++d) {
    Pending& p = pending_[d];
    if (p.listed) continue;
    rest_.clear();
    // The top of the stack is collected first and the list is stored reversed. A stack C, B with B
    // on top and a child B1 collects B, B1, C and becomes C, B1, B, so popping keeps scene order.
    for (std::size_t k = p.stack.size(); k-- > 0;) collectShownWithComponents(*p.stack[k], rest_);
    p.stack.assign(rest_.rbegin(), rest_.rend());
    p.listed = true;
  }
  rest_.clear();
}

void ActivationWalks::reserve(std::size_t objects) {
  if (pending_.empty()) pending_.emplace_back();
  pending_.front().stack.reserve(objects);
}

}  // namespace vel
