// The engine's contract: hook order, delayed calls, sequences, destruction and copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/engine_access.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/temp_dir.h"

namespace vel::test {
namespace {

using Lines = std::vector<std::string>;

// Each run of again() asks for the next one, so a single first request makes an endless chain of
// delayed calls.
class Again : public Component {
  VEL_COMPONENT(Again)
 public:
  int pings = 0;
  void again() {
    ++pings;
    invokeAfter("again", 0);
  }
};
const ClassBinding& Again::bindings() {
  static const ClassBinding t = BindingBuilder<Again>("Again").op("again", &Again::again).build();
  return t;
}

// Holds each kind of reference the tests follow: to an object, to a component and in a list.
// Binding the fields is what makes them visible to code that works through the table, such as
// writeField.
class Linker : public Component {
  VEL_COMPONENT(Linker)
 public:
  GameObject* inside = nullptr;
  GameObject* outside = nullptr;
  Probe* probe = nullptr;
  std::vector<GameObject*> list;
};
const ClassBinding& Linker::bindings() {
  static const ClassBinding t = BindingBuilder<Linker>("Linker")
                                    .field("inside", &Linker::inside)
                                    .field("outside", &Linker::outside)
                                    .field("probe", &Linker::probe)
                                    .field("list", &Linker::list)
                                    .build();
  return t;
}

// Fails in its start hook, to show what the engine does with an exception thrown by a component.
class Thrower : public Component {
  VEL_COMPONENT(Thrower)
 public:
  void onStart() override { throw std::runtime_error("boom"); }
};
const ClassBinding& Thrower::bindings() {
  static const ClassBinding t = BindingBuilder<Thrower>("Thrower").build();
  return t;
}

// While a subtree is shown, its hook hides a later part of it and gives a later object its
// first component.
class Rearranger : public Component {
  VEL_COMPONENT(Rearranger)
 public:
  GameObject* hide = nullptr;
  GameObject* equip = nullptr;
  void onActivate() override {
    journal().push_back("R.activate");
    if (hide != nullptr) hide->setActive(false);
    if (equip != nullptr) {
      auto added = std::make_unique<Probe>();
      // The label must be set before add(), because the activation hook records it as
      // "New.activate".
      added->label = "New";
      equip->add(std::move(added));
    }
    // Acts once: a later showing records the hook but rearranges nothing.
    hide = equip = nullptr;
  }
};
const ClassBinding& Rearranger::bindings() {
  static const ClassBinding t = BindingBuilder<Rearranger>("Rearranger").build();
  return t;
}

// While a subtree is shown or hidden, its hook moves objects of the part not yet reached (one
// under a later sibling, one out of the subtree).
class Mover : public Component {
  VEL_COMPONENT(Mover)
 public:
  std::vector<std::pair<GameObject*, GameObject*>> moves;  // object, new parent
  void onActivate() override { move("M.activate"); }
  void onDeactivate() override { move("M.deactivate"); }
  void move(const char* hook) {
    journal().push_back(hook);
    for (auto [object, parent] : moves) object->setParent(parent);
    // Both hooks draw on the same list, so whichever runs first after it is filled makes the moves
    // and leaves none for the other.
    moves.clear();
  }
};
const ClassBinding& Mover::bindings() {
  static const ClassBinding t = BindingBuilder<Mover>("Mover").build();
  return t;
}

TEST(HookOrder, LoadRunsActivationForAllThenStartInSceneOrder) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.probe("A1", &a.object());
  f.probe("H", nullptr, false);  // hidden: no hooks
  Probe& b = f.probe("B");
  b.object().add<Probe>().label = "B2";  // second component on the same object
  f.start();
  // Activation goes depth first, parent before child, and through the components of one object in
  // the order they were added. No start runs until the last activation is done.
  EXPECT_EQ(journal(), (Lines{"A.activate", "A1.activate", "B.activate", "B2.activate", "A.start",
                              "A1.start", "B.start", "B2.start"}));
}

TEST(HookOrder, ShownDuringAFrameActivatesAtOnceAndStartsNextFrameBeforeUpdate) {
  EngineFixture f;
  Probe& h = f.probe("H", nullptr, false);
  h.recordUpdates = true;
  f.start();
  f.engine->frame();
  // Called between frames, so the activation line can only come from inside setActive itself; the
  // start is left for the next frame.
  h.object().setActive(true);
  EXPECT_EQ(journal(), (Lines{"H.activate"}));
  f.engine->frame();
  EXPECT_EQ(journal(), (Lines{"H.activate", "H.start", "H.update", "H.late"}));
}

TEST(HookOrder, HidingAParentDeactivatesTheSubtreeAndDisablingOneComponent) {
  EngineFixture f;
  Probe& a = f.probe("A");
  Probe& c = f.probe("C", &a.object());
  f.start();
  journal().clear();
  // Disabling is enough to deactivate C while its object stays shown. When the parent is hidden
  // next, C is already inactive and gets no second deactivation.
  c.setEnabled(false);
  c.setEnabled(false);  // no second hook
  a.object().setActive(false);
  // This changes the flag without running a hook. It takes effect when the parent is shown again
  // below, which activates A and then C.
  c.setEnabled(true);  // parent hidden: stays inactive
  EXPECT_EQ(journal(), (Lines{"C.deactivate", "A.deactivate"}));
  a.object().setActive(true);
  EXPECT_EQ(journal(), (Lines{"C.deactivate", "A.deactivate", "A.activate", "C.activate"}));
  EXPECT_TRUE(c.isActiveAndEnabled());
}

TEST(HookOrder, AHookMayHideOrEquipALaterPartOfASubtreeBeingShown) {
  EngineFixture f;
  Probe& root = f.probe("Root", nullptr, false);
  auto& r = f.building->create("R", &root.object()).add<Rearranger>();
  GameObject& bare = f.building->create("Bare", &root.object());
  Probe& hidden = f.probe("Hidden", &root.object());
  f.probe("Under", &hidden.object());
  f.probe("Last", &root.object());
  r.hide = &hidden.object();
  r.equip = &bare;
  f.start();
  journal().clear();
  root.object().setActive(true);
  // Hidden and Under are absent because R hid them before they were reached. New appears once,
  // although it was added to an object the showing had yet to pass.
  EXPECT_EQ(journal(), (Lines{"Root.activate", "R.activate", "New.activate", "Last.activate"}));
}

// The order is the subtree's as it was when showing began: an object moved meanwhile is
// reached where it was, and one moved out of the subtree to a shown place still goes live.
TEST(HookOrder, AHookMovingObjectsOfASubtreeBeingShownKeepsTheOrderItFound) {
  EngineFixture f;
  Probe& root = f.probe("Root", nullptr, false);
  auto& m = f.building->create("M", &root.object()).add<Mover>();
  GameObject& group = f.building->create("Group", &root.object());
  Probe& a = f.probe("A", &group);
  Probe& b = f.probe("B", &group);
  Probe& c = f.probe("C", &group);
  Probe& elsewhere = f.probe("Elsewhere");
  // A goes under its later sibling B, and C leaves the subtree for Elsewhere. Setting this before
  // start() works because M is hidden then, so its hook cannot use the moves up early.
  m.moves = {{&a.object(), &b.object()}, {&c.object(), &elsewhere.object()}};
  f.start();
  journal().clear();
  root.object().setActive(true);
  // A comes before B although it is B's child by now, and it is not activated a second time when B
  // is reached. C is activated even though its new parent was live all along.
  EXPECT_EQ(journal(),
            (Lines{"Root.activate", "M.activate", "A.activate", "B.activate", "C.activate"}));
  EXPECT_TRUE(c.isActiveAndEnabled());
}

// Hiding: an object moved out of the subtree to a shown place by a hook stays live.
TEST(HookOrder, AHookMovingAnObjectOutOfASubtreeBeingHiddenKeepsItLive) {
  EngineFixture f;
  Probe& root = f.probe("Root");
  auto& m = f.building->create("M", &root.object()).add<Mover>();
  GameObject& group = f.building->create("Group", &root.object());
  Probe& a = f.probe("A", &group);
  Probe& c = f.probe("C", &group);
  Probe& elsewhere = f.probe("Elsewhere");
  f.start();
  journal().clear();
  // Filled only after start(), since M is shown from the beginning and its activation would
  // already have spent the moves.
  m.moves = {{&c.object(), &elsewhere.object()}};
  root.object().setActive(false);
  // C has no line: it was under a shown parent before the hiding reached it, so it never went
  // inactive.
  EXPECT_EQ(journal(), (Lines{"Root.deactivate", "M.deactivate", "A.deactivate"}));
  EXPECT_TRUE(c.isActiveAndEnabled());
  EXPECT_FALSE(a.isActiveAndEnabled());
}

TEST(DelayedCalls, ZeroSecondsRunsNextFrameNeverTheSameFrame) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  a.invokeAfter("ping", 0);
  EXPECT_EQ(a.pendingCalls("ping"), 1);
  EXPECT_EQ(a.pings, 0);
  f.engine->frame();
  EXPECT_EQ(a.pings, 1);
  EXPECT_EQ(a.pendingCalls("ping"), 0);
}

// Requests a 0 s call from the hook named by `when` in its first frame, and notes the frame
// in which the call ran.
class ZeroAsker : public Component {
  VEL_COMPONENT(ZeroAsker)
 public:
  std::string when;
  std::uint64_t askedIn = 0;
  std::uint64_t ranIn = 0;
  void ask() {
    // Zero means "not asked yet", so the first request has to fall in a frame whose count is not
    // zero. The guard also keeps later updates from asking again and overwriting the frame noted.
    if (askedIn != 0) return;
    askedIn = time::frameCount();
    invokeAfter("ran", 0);
  }
  void ran() { ranIn = time::frameCount(); }
  void onStart() override {
    if (when == "start") ask();
  }
  void onUpdate() override {
    if (when == "update") ask();
  }
};
const ClassBinding& ZeroAsker::bindings() {
  static const ClassBinding t =
      BindingBuilder<ZeroAsker>("ZeroAsker").op("ran", &ZeroAsker::ran).build();
  return t;
}

// Stands for trigger hooks: asks in the physics phase.
class AskingSystem : public EngineSystem {
 public:
  // Null until the test has created the asker. The system already runs in the frame before that,
  // so run() has to check it.
  ZeroAsker* asker = nullptr;
  std::string_view name() const override { return "asking"; }
  SystemPhase phase() const override { return SystemPhase::Physics; }
  void run(Engine&) override {
    if (asker && asker->when == "physics" && asker->isActiveAndEnabled()) asker->ask();
  }
};

TEST(DelayedCalls, ZeroSecondsRequestedInAnyPhaseBeforeTheCallsRunsNextFrame) {
  for (const char* when : {"start", "physics", "update"}) {
    SCOPED_TRACE(when);
    EngineFixture f;
    auto system = std::make_unique<AskingSystem>();
    // Taken before the pointer is moved into the engine, which owns the system from then on; the
    // test still needs to set its asker.
    AskingSystem& asking = *system;
    f.engine->addSystem(std::move(system));
    f.start();
    f.engine->frame();
    // Shown during the run, so its start is one of the frame's pending starts.
    auto& a = f.engine->scene()->create("A", nullptr).add<ZeroAsker>();
    a.when = when;
    asking.asker = &a;
    f.engine->runFrames(3);
    ASSERT_NE(a.askedIn, 0u);
    // Asked in frame n, the call must run in frame n + 1, whichever phase asked. A call run in the
    // same frame would leave both numbers equal.
    EXPECT_EQ(a.ranIn, a.askedIn + 1);
  }
}

TEST(DelayedCalls, TwoSecondsAtSixtiethStepsRunsInFrame120) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  a.invokeAfter("ping", 2);
  // Steps of 1/60 s put 119 frames at about 1.983 s, just short of the 2 s; frame 120 reaches it.
  f.engine->runFrames(119);
  EXPECT_EQ(a.pings, 0);
  f.engine->frame();
  EXPECT_EQ(a.pings, 1);
  // This comparison allows only a few units in the last place, so rounding must not build up over
  // the 120 steps.
  EXPECT_DOUBLE_EQ(f.engine->scaledTime(), 2.0);
}

TEST(DelayedCalls, HeldAtTimeScaleZeroAndFiredWhileHidden) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  a.invokeAfter("ping", 0.5f);
  time::setTimeScale(0);
  // At scale 0 these 100 frames add no scaled time, so the call still has its full 0.5 s to wait.
  f.engine->runFrames(100);
  EXPECT_EQ(a.pings, 0);
  EXPECT_FLOAT_EQ(time::deltaTime(), 0);
  time::setTimeScale(1);
  a.object().setActive(false);
  a.setEnabled(false);
  // 30 frames of 1/60 s make up the 0.5 s. The call runs although the object is hidden and the
  // component disabled, because neither cancels a delayed call.
  f.engine->runFrames(30);
  EXPECT_EQ(a.pings, 1);
}

TEST(DelayedCalls, RepeatsAreIndependentDueOrderKeptAndUnknownNamesLogged) {
  EngineFixture f;
  Probe& a = f.probe("A");
  Probe& b = f.probe("B");
  f.start();
  // Three equal requests stay three calls; they are not merged into one.
  for (int i = 0; i < 3; ++i) a.invokeAfter("ping", 1);
  b.invokeAfter("ping", 0.5f);
  a.invokeAfter("noSuchOperation", 0);
  journal().clear();
  f.engine->runFrames(60);
  // B asked last but is due first, at 0.5 s against 1 s. The unknown name leaves no trace here,
  // just a line in the log.
  EXPECT_EQ(journal(), (Lines{"B.ping", "A.ping", "A.ping", "A.ping"}));
  EXPECT_TRUE(f.engine->logRecord().contains(
      "Probe on /A: no operation \"noSuchOperation\" for a delayed call"));
}

TEST(DelayedCalls, ACallMayRequestItselfAgainAndItWaitsForTheNextFrame) {
  EngineFixture f;
  auto& o = f.building->create("X", nullptr);
  auto& g = o.add<Again>();
  f.start();
  g.invokeAfter("again", 0);
  f.engine->runFrames(5);
  // One ping per frame. If a request made while the calls run were served in the same frame, the
  // chain would never let the frame end.
  EXPECT_EQ(g.pings, 5);
}

TEST(DelayedCalls, DroppedWhenTheComponentIsDestroyed) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  a.invokeAfter("ping", 0.1f);
  scene::destroy(a.object());
  // No frame has run since destroy(), so the deactivation hook ran inside that call.
  EXPECT_EQ(journal().back(), "A.deactivate");
  // The call was due after 0.1 s, in frame 6, so 30 frames are well past the point where it would
  // have fired.
  f.engine->runFrames(30);
  EXPECT_EQ(f.engine->scheduler().pendingCount(), 0u);
  EXPECT_EQ(f.engine->scene()->findPath("/A"), nullptr);
}

TEST(Sequences, RunAtOnceToTheFirstWaitThenResumeInScaledTime) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  journal().clear();
  ASSERT_TRUE(a.startSequence("steps"));
  // The body runs inside startSequence up to its first wait, without needing a frame.
  EXPECT_EQ(journal(), (Lines{"A.steps.0"}));
  f.engine->runFrames(59);
  EXPECT_EQ(journal().size(), 1u);
  f.engine->frame();  // t = 1 s
  EXPECT_EQ(journal().back(), "A.steps.1");
  time::setTimeScale(0);
  f.engine->runFrames(500);
  EXPECT_EQ(journal().size(), 2u);
  time::setTimeScale(1);
  // The second wait of 2 s counts from the moment the first one ended, at 1 s, and the 500 frames
  // at scale 0 do not shorten it.
  f.engine->runFrames(120);  // t = 3 s
  EXPECT_EQ(journal().back(), "A.steps.2");
  EXPECT_EQ(f.engine->scheduler().sequenceCount(), 0u);
  // An unknown name is reported by the return value rather than by an exception.
  EXPECT_FALSE(a.startSequence("missing"));
}

TEST(Sequences, StopForGoodWhenTheObjectLeavesTheHierarchy) {
  EngineFixture f;
  Probe& a = f.probe("A");
  Probe& child = f.probe("C", &a.object());
  f.start();
  child.startSequence("steps");
  a.object().setActive(false);  // the child leaves the hierarchy with its parent
  // Showing the object again does not bring the sequence back; it would have to be started anew.
  a.object().setActive(true);
  // 240 frames are 4 s, longer than both waits together, so a sequence that had merely paused
  // would have reached "steps.1".
  f.engine->runFrames(240);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "C.steps.1"), 0);
  EXPECT_EQ(f.engine->scheduler().sequenceCount(), 0u);
}

TEST(Destroy, MarkedObjectsLeaveAtTheEndOfTheFrameAndLookupsForget) {
  EngineFixture f;
  Probe& a = f.probe("A");
  f.start();
  EXPECT_EQ(scene::find<Probe>(), &a);
  scene::destroy(a.object());
  // The mark is set at once, while the object itself can still be used until the frame ends.
  EXPECT_TRUE(a.object().destroyed());
  f.engine->frame();
  EXPECT_EQ(scene::find<Probe>(), nullptr);
}

TEST(Destroy, ReferencesToARemovedObjectBecomeNull) {
  EngineFixture f;
  Probe& gone = f.probe("Gone");
  GameObject& holder = f.building->create("Holder", nullptr);
  auto& l = holder.add<Linker>();
  l.outside = &gone.object();
  l.probe = &gone;
  l.list = {&gone.object(), &holder};
  f.start();
  scene::destroy(gone.object());
  EXPECT_EQ(l.outside, &gone.object());  // still there until the end of the frame
  f.engine->frame();
  EXPECT_EQ(l.outside, nullptr);
  EXPECT_EQ(l.probe, nullptr);
  // The slot is set to null, not erased, so the list keeps its length and the other entries keep
  // their places.
  EXPECT_EQ(l.list, (std::vector<GameObject*>{nullptr, &holder}));
}

TEST(Destroy, ReferencesNotedAtRunTimeBecomeNullAndNoneDangles) {
  EngineFixture f;
  Probe& t1 = f.probe("T1");
  for (const char* name : {"T2", "T3", "T4"}) f.probe(name);
  auto& early = f.building->create("Holder", nullptr).add<Linker>();
  auto& doomed = f.building->create("Doomed", nullptr).add<Linker>();
  doomed.outside = &t1.object();  // noted when the scene starts
  f.start();
  Scene& s = *f.engine->scene();
  auto target = [&](const char* path) { return s.findPath(path); };
  // Written through the binding table while the scene runs (as the scenario runner does).
  const FieldInfo* outside = nullptr;
  // The address stays valid after the loop because the binding table is static.
  for (const FieldInfo& fi : Linker::bindings().fields)
    if (fi.name == "outside") outside = &fi;
  ASSERT_NE(outside, nullptr);
  ASSERT_TRUE(writeField(early, *outside, 0, Value{target("/T1")}));
  // Made at run time, its fields set by code before it first goes live.
  GameObject& made = s.create("Made", nullptr);
  // Hidden before the component is added, so the references below are in place when
  // setActive(true) first makes it live.
  made.setActive(false);
  auto& late = made.add<Linker>();
  late.inside = target("/T2");
  late.list = {target("/T1"), target("/T3")};
  made.setActive(true);
  // Stored by code after it went live: not noted, but it never points into freed memory.
  late.outside = target("/T4");
  // A copy's references to objects outside it are noted as they are written.
  GameObject& copy = scene::copy(made, {}, Quat::identity());
  auto& copied = *copy.get<Linker>();
  for (const char* path : {"/T1", "/T2", "/T3", "/T4"}) scene::destroy(*target(path));
  // Here the holder and its target T1 go in the same frame, so clearing the reference must cope
  // with a holder that is being removed too.
  scene::destroy(doomed.object());  // a holder removed with its targets
  f.engine->frame();
  EXPECT_EQ(early.outside, nullptr);
  EXPECT_EQ(late.inside, nullptr);
  EXPECT_EQ(late.list, (std::vector<GameObject*>{nullptr, nullptr}));
  EXPECT_EQ(copied.inside, nullptr);
  EXPECT_EQ(copied.list, (std::vector<GameObject*>{nullptr, nullptr}));
  // Not noted, so not set to null. The object has left the scene, as findPath shows, yet
  // destroyed() can still be read through the old pointer.
  ASSERT_NE(late.outside, nullptr);
  EXPECT_TRUE(late.outside->destroyed());
  EXPECT_EQ(s.findPath("/T4"), nullptr);
}

// Neither removing nor copying looks at the rest of the scene: only at the subtree and at what
// refers to it.
TEST(Destroy, RemovalCostsWhatRefersToTheObjectNotTheScene) {
  EngineFixture f;
  for (int i = 0; i < 50; ++i) {
    auto& l = f.building->create("H" + std::to_string(i), nullptr).add<Linker>();
    l.list.assign(4, nullptr);
  }
  Probe& gone = f.probe("Gone");
  auto& holder = f.building->create("Holder", nullptr).add<Linker>();
  holder.outside = &gone.object();
  f.start();
  // Each of the 50 holders has three null pointers and four null list entries, 350 in all, and
  // none is counted. The one note is Holder's reference to Gone.
  EXPECT_EQ(f.engine->references().noted(), 1u);  // the null fields of 50 holders cost nothing
  scene::destroy(gone.object());
  f.engine->frame();
  EXPECT_EQ(holder.outside, nullptr);
  // The note goes away together with the object it refers to, so notes do not pile up as objects
  // come and go.
  EXPECT_EQ(f.engine->references().noted(), 0u);
}

// Shown and hidden again before it ever starts, a holder notes its references once, not once
// per showing.
TEST(Destroy, AHolderShownAgainAndAgainBeforeItStartsNotesItsReferencesOnce) {
  EngineFixture f;
  Probe& gone = f.probe("Gone");
  GameObject& o = f.building->create("Holder", nullptr);
  o.setActive(false);
  auto& holder = o.add<Linker>();
  holder.outside = &gone.object();
  f.start();
  const std::size_t atStart = f.engine->references().noted();
  // No frame runs between showing and hiding, so the holder never gets as far as its start.
  for (int i = 0; i < 5; ++i) {
    o.setActive(true);
    o.setActive(false);
  }
  // The bound allows one note more than before, whether or not the hidden holder was counted at
  // the start. Noting on every showing would add five.
  EXPECT_LE(f.engine->references().noted(), atStart + 1);
  scene::destroy(gone.object());
  f.engine->frame();
  EXPECT_EQ(holder.outside, nullptr);
}

// Its constructor needs an argument, so a copy cannot make a fresh instance to fill; copying
// leaves this component out.
class NoDefault : public Component {
  VEL_COMPONENT(NoDefault)
 public:
  explicit NoDefault(int) {}
};
const ClassBinding& NoDefault::bindings() {
  static const ClassBinding t = BindingBuilder<NoDefault>("NoDefault").build();
  return t;
}

TEST(Copy, AComponentThatCannotBeCopiedShiftsNoReference) {
  EngineFixture f;
  GameObject& root = f.building->create("Root", nullptr);
  // Added first on purpose: leaving it out of the copy moves the later components up one place.
  // Matching old and new by position alone would then pair Probe with the wrong component.
  root.add(std::make_unique<NoDefault>(1));
  auto& probe = root.add<Probe>();
  auto& l = root.add<Linker>();
  l.probe = &probe;
  f.start();
  GameObject& c = scene::copy(root, {}, Quat::identity());
  ASSERT_NE(c.get<Probe>(), nullptr);
  EXPECT_EQ(c.get<Linker>()->probe, c.get<Probe>());
  EXPECT_EQ(c.get<NoDefault>(), nullptr);
}

TEST(Copy, CopiesFieldsAndRemapsReferencesInsideTheCopy) {
  EngineFixture f;
  Probe& out = f.probe("Out");
  GameObject& root = f.building->create("Root", nullptr);
  GameObject& kid = f.building->create("Kid", &root);
  auto& kidProbe = kid.add<Probe>();
  kidProbe.label = "Kid";
  kidProbe.pings = 7;
  auto& l = root.add<Linker>();
  l.inside = &kid;
  l.outside = &out.object();
  l.probe = &kidProbe;
  l.list = {&kid, &out.object()};
  f.start();
  journal().clear();
  GameObject& c = scene::copy(root, {5, 0, 0}, Quat::identity());
  auto* cl = c.get<Linker>();
  ASSERT_NE(cl, nullptr);
  // References to something inside the copied subtree lead to its counterpart in the copy, while
  // those to Out keep their target. The list mixes both kinds, so each entry is decided by itself.
  EXPECT_EQ(cl->inside, c.child(0));
  EXPECT_EQ(cl->outside, &out.object());
  EXPECT_EQ(cl->probe, c.child(0)->get<Probe>());
  EXPECT_EQ(cl->probe->pings, 7);
  EXPECT_EQ(cl->list, (std::vector<GameObject*>{c.child(0), &out.object()}));
  EXPECT_EQ(c.position(), (Vec3{5, 0, 0}));
  // The copy goes live during the call, but its start waits for the next frame. The line reads
  // "Kid" because the label was copied before the hook ran.
  EXPECT_EQ(journal(), (Lines{"Kid.activate"}));
  f.engine->frame();
  EXPECT_EQ(journal(), (Lines{"Kid.activate", "Kid.start"}));
}

TEST(Hooks, AnExceptionInAHookBecomesOneErrorLine) {
  EngineFixture f;
  f.building->create("T", nullptr).add<Thrower>();
  f.start();
  // The exception does not escape from start(). The log line names the component, its path, the
  // hook and the exception's text.
  EXPECT_TRUE(f.engine->logRecord().contains("Thrower on /T: start failed: boom"));
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

struct Listener {
  int heard = 0;
  void hear() { ++heard; }
};

TEST(SceneLoad, TakesEffectAtTheEndOfTheFrameAndKeepsStaticEvents) {
  namespace fs = std::filesystem;
  TempDir folder("vellicor-load");
  const fs::path& dir = folder.path();
  auto write = [&](const char* name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // engine reads it.
    std::ofstream(dir / name) << text;
  };
  // The order of this list gives the build index: First is 0 and Second is 1.
  write(
      "index.json",
      R"({"scenes": [{"name": "First", "file": "first.json"}, {"name": "Second", "file": "second.json"}]})");
  write("first.json",
        R"({"objects": [{"name": "One", "components": [{"type": "Probe", "label": "One"}]}]})");
  write("second.json",
        R"({"objects": [{"name": "Two", "components": [{"type": "Probe", "label": "Two"}]}]})");

  // This test builds its own engine without EngineFixture, so it has to empty the shared journal
  // itself.
  journal().clear();
  EngineConfig config;
  config.scenesDir = dir;
  Engine engine(config);
  // The scene files name "Probe" as a component type, so it is registered before the first load.
  engine.registry().add<Probe>();
  static StaticEvent event;
  Listener listener;
  event.subscribe(Delegate::bind<&Listener::hear>(&listener));

  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("First", error)) << error;
  scene::load("Second");
  EXPECT_EQ(scene::currentName(), "First");  // not before the end of the frame
  engine.frame();
  EXPECT_EQ(scene::currentName(), "Second");
  EXPECT_EQ(scene::currentIndex(), 1);
  // One frame() call covers the whole change: the old scene is deactivated first, then the new one
  // is activated and started.
  EXPECT_EQ(journal(),
            (Lines{"One.activate", "One.start", "One.deactivate", "Two.activate", "Two.start"}));
  scene::reload();  // by build index
  engine.frame();
  EXPECT_EQ(journal().back(), "Two.start");
  // The count shows that the reload took the running scene down once, so the last "Two.start"
  // belongs to a fresh start.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "Two.deactivate"), 1);
  event.raise();
  // The listener subscribed before two scene changes and is still called, exactly once.
  EXPECT_EQ(listener.heard, 1);
  EXPECT_FALSE(engine.loadSceneNow("Missing", error));
  EXPECT_NE(error.find("no scene named \"Missing\""), std::string::npos);
  EXPECT_EQ(scene::currentName(), "Second");  // a failed load keeps the running scene
  // The event is static while the listener is local to this test, so the subscription must go
  // before the listener does or the event would keep a dangling pointer.
  event.clear();
}

}  // namespace
}  // namespace vel::test
