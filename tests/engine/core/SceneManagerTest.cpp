/*
 * Checks scene loads through the static SceneManager: background preparation, activation that is
 * held back, objects that outlive a load, and preparation cut into slices. A builder prepares
 * first, and processPending, called at the frame's end, then builds the scene and makes it active.
 * Preparation fills the first 0.9 of the reported progress, and 1 appears only once the load is
 * done. Loads, slices and Awakes are counted in statics, flags or locals that tests set up
 * themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

namespace {

// Written by the test while a loading thread polls it, so it must be atomic.
std::atomic<bool> gRelease{false};

class SlowScene : public dg::SceneBuilder {
 public:
  // Stops halfway until gRelease is set. A test that loads scene 2 has to set the flag at some
  // point, or the preparation spins forever.
  void prepare(std::atomic<float>& progress) override {
    progress = 0.5f;
    while (!gRelease) std::this_thread::yield();
    progress = 1.0f;
  }
  void build(dg::Scene& scene) override { scene.createObject("track"); }
};

class PlainScene : public dg::SceneBuilder {
 public:
  void build(dg::Scene& scene) override { scene.createObject("menu"); }
};

struct Keeper : dg::Component {
  // Static, so it counts across objects and keeps its value between tests; a test zeroes it before
  // counting.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
};

struct SceneManagerTest : testing::Test {
  void SetUp() override {
    dg::SceneManager::registerScene(1, "menu", [] { return std::make_unique<PlainScene>(); });
    dg::SceneManager::registerScene(2, "track", [] { return std::make_unique<SlowScene>(); });
    dg::SceneManager::setDeterministicLoads(false);
    gRelease = false;
  }
  void TearDown() override { dg::SceneManager::shutdown(); }
};

TEST_F(SceneManagerTest, BackgroundLoadHoldsActivationAndCapsProgress) {
  // Loaded before the listener is added, so only scene 2 is recorded.
  dg::SceneManager::loadSceneNow(1);
  std::vector<int> loaded;
  const int id = dg::SceneManager::addSceneLoadedListener([&](int i) { loaded.push_back(i); });
  auto op = dg::SceneManager::loadSceneAsync(2);
  // Set before the first processPending, the call that would otherwise activate the scene.
  op->allowSceneActivation = false;
  while (op->progress() < 0.45f) std::this_thread::yield();
  EXPECT_NEAR(op->progress(), 0.45f, 1e-6) << "0.9 of the preparation's 0.5";
  gRelease = true;
  while (op->progress() < 0.9f) std::this_thread::yield();
  // Several calls, to show that the hold lasts and is not just a delay of one frame.
  for (int i = 0; i < 3; ++i) dg::SceneManager::processPending();
  EXPECT_FALSE(op->isDone()) << "activation is held back";
  EXPECT_NEAR(op->progress(), 0.9f, 1e-6);
  EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 1);
  op->allowSceneActivation = true;
  dg::SceneManager::processPending();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 2);
  EXPECT_EQ(loaded, (std::vector<int>{2}));
  // The listener refers to a local vector and must not outlive this test.
  dg::SceneManager::removeSceneLoadedListener(id);
}

TEST_F(SceneManagerTest, SurvivorsKeepTheirStateAcrossLoads) {
  dg::SceneManager::loadSceneNow(1);
  Keeper::awakes = 0;
  auto* ads = dg::SceneManager::activeScene()->createObject("AdManager");
  auto* child = dg::SceneManager::activeScene()->createObject("child", &ads->transform());
  ads->addComponent<Keeper>();
  dg::Ref<dg::GameObject> ref(ads), childRef(child);
  dg::SceneManager::dontDestroyOnLoad(ads);
  EXPECT_EQ(&ads->scene(), dg::SceneManager::activeScene())
      << "moves at the frame's end, not mid-walk";
  // Released in advance, since nothing later in this test would let the preparation go on.
  gRelease = true;
  dg::SceneManager::loadScene(2);
  dg::SceneManager::processPending();
  EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 2);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(childRef);
  EXPECT_EQ(Keeper::awakes, 1) << "no second Awake";
  // Only the parent was marked; the child moves along and keeps its path beneath it.
  EXPECT_EQ(dg::SceneManager::persistentScene().find("AdManager/child"), child);
  EXPECT_EQ(dg::SceneManager::activeScene()->find("menu"), nullptr);
}

}  // namespace

namespace {
// Three slices of preparation, as a scene without threads prepares one a frame.
class SlicedScene : public dg::SceneBuilder {
 public:
  static inline int slices = 0;
  // Returning true ends the preparation. The test is for exactly 3, so a load that starts with the
  // counter left at 3 would count on to 4 and never finish: zero it before each load.
  bool prepareSlice(std::atomic<float>& progress) override {
    ++slices;
    progress = static_cast<float>(slices) / 3.0f;
    return slices == 3;
  }
  void build(dg::Scene& scene) override { scene.createObject("sliced"); }
};
}  // namespace

TEST_F(SceneManagerTest, WithoutThreadsPreparationRunsOneSliceAFrame) {
  dg::SceneManager::registerScene(3, "sliced", [] { return std::make_unique<SlicedScene>(); });
  dg::SceneManager::loadSceneNow(1);
  dg::SceneManager::setThreadedLoads(false);
  SlicedScene::slices = 0;
  auto op = dg::SceneManager::loadSceneAsync(3);
  EXPECT_EQ(SlicedScene::slices, 0) << "nothing runs before the frame's end";
  const float expected[] = {0.3f, 0.6f};  // 0.9 of a third, of two thirds
  for (float p : expected) {
    dg::SceneManager::processPending();
    EXPECT_NEAR(op->progress(), p, 1e-5);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 1);
  }
  // The third slice ends the preparation, and activation follows within the same call.
  dg::SceneManager::processPending();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SlicedScene::slices, 3);
  EXPECT_EQ(dg::SceneManager::activeScene()->buildIndex(), 3);

  // A fixed-time run takes every slice in the frame after the request.
  dg::SceneManager::setDeterministicLoads(true);
  SlicedScene::slices = 0;
  op = dg::SceneManager::loadSceneAsync(3);
  dg::SceneManager::processPending();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(SlicedScene::slices, 3);
  // SetUp does not set the threaded switch, so it is put back here.
  dg::SceneManager::setThreadedLoads(true);
  dg::SceneManager::setDeterministicLoads(false);
}
