// Delayed calls by operation name and timed sequences, both in scaled time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/sequence.h"

namespace vel {

class Component;
class GameObject;

class Scheduler {
 public:
  Scheduler();
  // `frame` is the number of the frame running when the call is requested (or of the last one,
  // between frames).
  void requestCall(Component& c, std::string_view operation, double dueAt, std::uint64_t frame);
  // Runs, in due order (ties in request order), every call due at `now` that was requested
  // before frame `frame` began: a call is never run in the frame that requested it, whichever
  // phase requested it, and calls requested meanwhile wait for the next frame.
  void runDueCalls(double now, std::uint64_t frame);
  int pending(const Component& c, std::string_view operation) const;
  std::size_t pendingCount() const { return calls_.size(); }
  void dropCalls(const Component& c);

  // Takes over a started sequence that is suspended at its first wait (or finished).
  void adopt(Component& owner, Sequence::Handle h);
  void runDueSequences(double now);
  // Stops for good every sequence owned by this object / by it or one of its descendants
  // (one pass over the sequences, however large the subtree).
  void stopSequencesOf(const GameObject& object);
  void stopSequencesUnder(const GameObject& root);
  void stopSequencesOf(const Component& c);
  std::size_t sequenceCount() const;
  // Frees the sequences stopped while they were running (called at the end of the frame,
  // once none of them is executing).
  void destroyStopped();

  void clear();

 private:
  struct Call {
    Component* target;
    std::string_view operation;  // the binding table's own name, or one kept in names_
    double dueAt;
    std::uint64_t order;
    std::uint64_t requestedIn;  // frame number
  };
  struct Running {
    Component* owner;
    Sequence::Handle handle;
    std::uint64_t order;
  };
  template <class Owned>
  void stopSequencesWhere(Owned owned);
  // The names requested that no binding table has, kept for good (they are few), so that a
  // request copies no string once its name has been seen.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
  std::vector<Call> calls_;
  std::vector<Call> due_;  // reused each frame
  std::vector<Running> sequences_;
  std::vector<Sequence::Handle> stoppedWhileRunning_;
  std::uint64_t nextOrder_ = 0;
  bool runningSequences_ = false;
};

}  // namespace vel
