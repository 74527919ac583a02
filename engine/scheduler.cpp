#include "engine/scheduler.h"

#include <algorithm>

#include "engine/scene.h"
#include "platform/component.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

namespace {
// Scaled time is a sum of steps; this absorbs the last bits of rounding so that a call due at
// exactly the frame's time runs in that frame.
constexpr double kEpsilon = 1e-9;
}  // namespace

// Room for the calls and sequences of a busy level, so that play does not grow the lists.
Scheduler::Scheduler() {
  calls_.reserve(256);
  due_.reserve(256);
  sequences_.reserve(256);
}

void Scheduler::requestCall(Component& c, std::string_view operation, double dueAt,
                            std::uint64_t frame) {
  // The name as the binding table spells it (the tables live as long as the program); only a
  // name the table lacks is kept here, for the diagnostic when the call fires. The call is
  // still resolved when it fires.
  std::string_view name;
  if (const OperationInfo* op = c.classBinding().operation(operation)) {
    name = op->name;
  } else {
    auto kept = names_.find(operation);
    if (kept == names_.end()) kept = names_.emplace(operation).first;
    name = *kept;
  }
  calls_.push_back({&c, name, dueAt, nextOrder_++, frame});
}

void Scheduler::runDueCalls(double now, std::uint64_t frame) {
  // The due calls move to due_, the others close up in order (a stable partition without the
  // temporary buffer of std::stable_partition).
  due_.clear();
  std::size_t kept = 0;
  for (Call& call : calls_) {
    if (call.dueAt > now + kEpsilon || call.requestedIn >= frame)
      calls_[kept++] = call;
    else
      due_.push_back(call);
  }
  calls_.resize(kept);
  std::sort(due_.begin(), due_.end(), [](const Call& a, const Call& b) {
    return a.dueAt != b.dueAt ? a.dueAt < b.dueAt : a.order < b.order;
  });
  for (std::size_t i = 0; i < due_.size(); ++i) {
    Call& call = due_[i];
    if (call.target == nullptr || call.target->object().destroyed()) continue;
    Component& c = *call.target;
    const OperationInfo* op = c.classBinding().operation(call.operation);
    if (op == nullptr) {
      logWarning(c.classBinding().typeName + " on " + c.object().path() + ": no operation \"" +
                 std::string(call.operation) + "\" for a delayed call");
      continue;
    }
    callOperation(c, *op, Arg{});
  }
  due_.clear();
}

int Scheduler::pending(const Component& c, std::string_view operation) const {
  int n = 0;
  for (const Call& call : calls_)
    if (call.target == &c && call.operation == operation) ++n;
  return n;
}

void Scheduler::dropCalls(const Component& c) {
  std::erase_if(calls_, [&](const Call& call) { return call.target == &c; });
  for (Call& call : due_)
    if (call.target == &c) call.target = nullptr;
}

void Scheduler::adopt(Component& owner, Sequence::Handle h) {
  if (!h) return;
  if (h.done()) {
    h.destroy();
    return;
  }
  sequences_.push_back({&owner, h, nextOrder_++});
}

void Scheduler::runDueSequences(double now) {
  runningSequences_ = true;
  // Sequences adopted while this phase runs are not resumed before the next frame.
  const std::size_t count = sequences_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Running& r = sequences_[i];
    if (!r.handle || r.handle.done()) continue;
    if (r.handle.promise().resumeAt > now + kEpsilon) continue;
    Sequence::Handle h = r.handle;
    h.resume();
    // `sequences_` may have grown meanwhile: look the entry up again by index.
    Running& after = sequences_[i];
    if (after.handle && after.handle.done()) {
      after.handle.destroy();
      after.handle = {};
    }
  }
  runningSequences_ = false;
  std::erase_if(sequences_, [](const Running& r) { return !r.handle; });
}

void Scheduler::stopSequencesOf(const GameObject& object) {
  stopSequencesWhere([&object](const GameObject& owner) { return &owner == &object; });
}

void Scheduler::stopSequencesUnder(const GameObject& root) {
  stopSequencesWhere([&root](const GameObject& owner) { return isSelfOrDescendant(&owner, root); });
}

template <class Owned>
void Scheduler::stopSequencesWhere(Owned owned) {
  for (Running& r : sequences_) {
    if (r.handle && owned(r.owner->object())) {
      // A sequence may stop its own object while it runs: the frame is destroyed only once it
      // has suspended, which is the case for every entry but the one being resumed.
      if (runningSequences_ && !r.handle.done()) {
        r.handle.promise().resumeAt = 1e300;  // never resumed again
        stoppedWhileRunning_.push_back(r.handle);
        r.handle = {};
      } else {
        r.handle.destroy();
        r.handle = {};
      }
    }
  }
  if (!runningSequences_) std::erase_if(sequences_, [](const Running& r) { return !r.handle; });
}

void Scheduler::stopSequencesOf(const Component& c) {
  for (Running& r : sequences_) {
    if (r.handle && r.owner == &c) {
      if (runningSequences_) {
        stoppedWhileRunning_.push_back(r.handle);
      } else {
        r.handle.destroy();
      }
      r.handle = {};
    }
  }
}

void Scheduler::destroyStopped() {
  for (auto h : stoppedWhileRunning_) h.destroy();
  stoppedWhileRunning_.clear();
}

std::size_t Scheduler::sequenceCount() const {
  std::size_t n = 0;
  for (const Running& r : sequences_)
    if (r.handle) ++n;
  return n;
}

void Scheduler::clear() {
  calls_.clear();
  due_.clear();
  destroyStopped();
  for (Running& r : sequences_)
    if (r.handle) r.handle.destroy();
  sequences_.clear();
}

}  // namespace vel
