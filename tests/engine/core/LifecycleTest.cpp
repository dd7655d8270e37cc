/*
 * Pins down the order in which a scene calls component hooks, and how objects are found, destroyed
 * and identified. In the hook tests, Trace components append "tag.Hook" strings to the fixture's
 * log; a test builds its objects, calls activate(), steps whole frames with stepFrame and compares
 * the log with an exact sequence. Where only one frame matters, the log is cleared just before it.
 * The last test needs no scene and works on object ids directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameStepper.h"
#include "Trace.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

using dgtest::Trace;

namespace {

struct LifecycleTest : testing::Test {
  std::vector<std::string> log;  // outlives the scene, whose unload still writes to it
  // Declared before the scene, so it is constructed first and destroyed only after the scene is
  // gone.
  dgtest::EngineReset reset;
  dg::Scene scene{2, "test"};
};

TEST_F(LifecycleTest, AllAwakeThenAllOnEnableThenStartBeforeFirstUpdate) {
  auto* a = scene.createObject("a");
  auto* b = scene.createObject("b");
  a->addComponent<Trace>(&log, "a");
  auto* bt = b->addComponent<Trace>(&log, "b");
  bt->setEnabled(false);  // disabled components still wake at load
  EXPECT_TRUE(log.empty()) << "no hooks while the scene is built";
  scene.activate();
  EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable"}));
  dgtest::stepFrame(scene);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "a.Start", "a.Update"}));
  log.clear();
  bt->setEnabled(true);
  dgtest::stepFrame(scene);
  // Enabled later: Start once, at the start of the next frame, before the frame's Updates;
  // Awake not again.
  EXPECT_EQ(log, (std::vector<std::string>{"b.OnEnable", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenFirstActivated) {
  auto* parent = scene.createObject("parent");
  auto* child = scene.createObject("child", &parent->transform());
  child->addComponent<Trace>(&log, "c");
  // Only the parent is switched off. The child's own flag is never touched, so its silence must
  // come from the hierarchy.
  parent->setActive(false);
  scene.activate();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  dgtest::stepFrame(scene);
  EXPECT_TRUE(log.empty()) << "an inactive object gets no Update";
  // No frame is stepped before the next check, so Awake and OnEnable have to run inside setActive
  // itself.
  parent->setActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent->setActive(false);
  EXPECT_EQ(log.back(), "c.OnDisable");
}

// Switches its target on from inside an Update, once; a null target does nothing.
struct Activator : dg::Component {
  dg::GameObject* target = nullptr;
  void Update() override {
    if (target) target->setActive(true);
    target = nullptr;
  }
};

TEST_F(LifecycleTest, ActivationInsideACallbackRunsHooksAtOnce) {
  auto* sleeper = scene.createObject("sleeper");
  sleeper->addComponent<Trace>(&log, "s");
  sleeper->setActive(false);
  // Activator writes nothing to the log, so every entry compared below belongs to the sleeper.
  auto* act = scene.createObject("act")->addComponent<Activator>();
  act->target = sleeper;
  scene.activate();
  dgtest::stepFrame(scene);
  // Awake and OnEnable during the activator's Update; Start and Update next frame.
  EXPECT_EQ(log, (std::vector<std::string>{"s.Awake", "s.OnEnable"}));
  dgtest::stepFrame(scene);
  EXPECT_EQ(log, (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdate) {
  auto* t = scene.createObject("a")->addComponent<Trace>(&log, "a");
  scene.activate();
  dgtest::stepFrame(scene);
  t->setEnabled(false);
  // Cleared after disabling, so that only what the next frame calls is checked.
  log.clear();
  dgtest::stepFrame(scene);
  EXPECT_TRUE(log.empty());
}

// Late only: no Update of its own (the frame loop stops asking it for one).
struct LateTrace : dg::Component {
  std::vector<std::string>* log;
  std::string tag;
  LateTrace(std::vector<std::string>* l, std::string t) : log(l), tag(std::move(t)) {}
  void LateUpdate() override { log->push_back(tag + ".Late"); }
};

// On its first Update adds a traced object and takes away another's trace.
struct Changer : dg::Component {
  std::vector<std::string>* log;
  // Null until the test sets it, so done must stay true until then.
  Trace* victim = nullptr;
  bool done = false;
  explicit Changer(std::vector<std::string>* l) : log(l) {}
  void Update() override {
    log->push_back("changer.Update");
    // Checked after the log line, so the changer still shows up in every frame's Update phase.
    if (done) return;
    done = true;
    gameObject().scene().createObject("new")->addComponent<Trace>(log, "new");
    // Takes the component, not its object. Teardown waits for the end of the frame, so its
    // OnDisable and OnDestroy are logged after the Late calls.
    dg::GameObject::destroy(victim);
  }
};

TEST_F(LifecycleTest, EachPhaseCallsWhatHasAHookThereInSceneOrderAsComponentsComeAndGo) {
  auto* a = scene.createObject("a")->addComponent<Trace>(&log, "a");
  scene.createObject("b")->addComponent<LateTrace>(&log, "b");
  // Carries both kinds of trace, so it must appear in the Update phase and again in the Late
  // phase.
  auto* c = scene.createObject("c");
  c->addComponent<LateTrace>(&log, "c");
  c->addComponent<Trace>(&log, "c");
  auto* changer = scene.createObject("d")->addComponent<Changer>(&log);
  auto* e = scene.createObject("e")->addComponent<Trace>(&log, "e");
  // Holds the change back while the steady order is measured.
  changer->done = true;
  scene.activate();
  dgtest::stepFrame(scene);  // the Starts, and the empty hooks found
  const std::vector<std::string> steady{"a.Update", "c.Update", "changer.Update",
                                        "e.Update", "b.Late",   "c.Late"};
  for (int frame = 0; frame < 2; ++frame) {
    log.clear();
    dgtest::stepFrame(scene);
    EXPECT_EQ(log, steady) << "frame " << frame << ": as the first, without the empty hooks";
  }

  // Destroyed by an earlier component of the same phase: not called, although the phase's list
  // still holds it. Added mid-phase: woken at once, its Start and Update next frame.
  changer->done = false;
  // The changer sits on "d", ahead of "e", so e's Update is still due in this frame when its trace
  // is destroyed.
  changer->victim = e;
  a->setEnabled(false);
  log.clear();
  dgtest::stepFrame(scene);
  EXPECT_EQ(log,
            (std::vector<std::string>{"c.Update", "changer.Update", "new.Awake", "new.OnEnable",
                                      "b.Late", "c.Late", "e.OnDisable", "e.OnDestroy"}));
  log.clear();
  // Already started, so "a" gets OnEnable but no second Start. "new" was created last, so its
  // Update follows the changer's.
  a->setEnabled(true);
  dgtest::stepFrame(scene);
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnEnable", "new.Start", "a.Update", "c.Update",
                                           "changer.Update", "new.Update", "b.Late", "c.Late"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesReadEmpty) {
  auto* obj = scene.createObject("a");
  auto* t = obj->addComponent<Trace>(&log, "a");
  auto* child = scene.createObject("child", &obj->transform());
  scene.activate();
  dg::Ref<dg::GameObject> ref(obj);
  dg::Ref<Trace> compRef(t);
  dg::Ref<dg::GameObject> childRef(child);
  // Only the parent is destroyed; the component and the child must follow without being named.
  dg::GameObject::destroy(obj);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_EQ(scene.find("a"), nullptr) << "an object marked for destruction is no longer found";
  // Does the end-of-frame removal directly, without stepping a frame.
  scene.flushDestroyed();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_FALSE(childRef) << "children go with their parent";
  EXPECT_EQ(scene.find("a"), nullptr);
  EXPECT_EQ(log.back(), "a.OnDestroy");
  EXPECT_EQ(log[log.size() - 2], "a.OnDisable");
}

TEST_F(LifecycleTest, FindByPathFirstActiveMatch) {
  auto* hud1 = scene.createObject("HUD");
  scene.createObject("Label", &hud1->transform());
  // The Label below keeps its own active flag; it is passed over because its parent is hidden.
  hud1->setActive(false);
  auto* hud2 = scene.createObject("HUD");
  auto* label2 = scene.createObject("Label", &hud2->transform());
  scene.activate();
  EXPECT_EQ(scene.find("HUD/Label"), label2);
  EXPECT_EQ(scene.find("Label"), label2)
      << "a bare name matches at any depth; the hidden one is skipped";
}

TEST_F(LifecycleTest, FindWithTagTakesTheFirstLivingCarrierActiveOrNot) {
  auto* gone = scene.createObject("gone");
  gone->setTag("Player");
  auto* hidden = scene.createObject("hidden");
  hidden->setTag("Player");
  hidden->setActive(false);
  scene.createObject("later")->setTag("Player");
  scene.activate();
  // Only marked, not flushed: the search must skip it while it still exists.
  dg::GameObject::destroy(gone);
  EXPECT_EQ(scene.findWithTag("Player"), hidden) << "inactive counts, destroyed does not";
  EXPECT_EQ(scene.findWithTag("Bot"), nullptr);
}

}  // namespace

TEST(ObjectIds, ANewRunHandsOutTheSameIdsAndOldHandlesStayEmpty) {
  dg::Object::beginRun();
  auto first = std::make_unique<dg::Object>();
  const dg::ObjectId before = first->id();
  const dg::Ref<dg::Object> stale(first.get());
  // Freed before the second run begins, so the stale handle's object is gone when its id is handed
  // out again.
  first.reset();
  dg::Object::beginRun();
  auto second = std::make_unique<dg::Object>();
  // Index and generation both repeat, so comparing these two alone would let the stale handle
  // resolve to the new object.
  EXPECT_EQ(second->id().index, before.index);
  EXPECT_EQ(second->id().generation, before.generation);
  EXPECT_FALSE(stale) << "a handle from the earlier run must not see the new object";
  // A fresh handle to the same object does resolve, so the empty one above is not just a dead id.
  EXPECT_TRUE(dg::Ref<dg::Object>(second.get()));
}
