/*
 * Checks coroutines that a component owns: the first pass runs inside startRoutine, and later
 * passes come as frames are stepped and waits run out. A routine ends by finishing, by being
 * stopped, or when its owner is disabled or destroyed. The coroutines report through pointers to
 * the test's locals, and RoutineScheduler::count tells whether any are left over.
 */
#include <gtest/gtest.h>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace {

struct Host : dg::Component {};

struct RoutineTest : testing::Test {
  dgtest::EngineReset reset;
  dg::Scene scene{2, "test"};
  Host* host = nullptr;
  void SetUp() override {
    host = scene.createObject("host")->addComponent<Host>();
    scene.activate();
  }
};

// Has no end of its own and runs until it is stopped or its owner goes. The pointer is kept across
// waits, so the int must live as long as the routine can still be resumed.
dg::Routine Counter(int* n, double wait) {
  for (;;) {
    ++*n;
    co_await dg::seconds(wait);
  }
}

TEST_F(RoutineTest, FirstPassAtOnceThenWaitsInGameTime) {
  int n = 0;
  host->startRoutine(Counter(&n, 0.5));
  EXPECT_EQ(n, 1) << "first pass runs inside startRoutine";
  dgtest::stepSeconds(scene, 0.49);
  EXPECT_EQ(n, 1);
  dgtest::stepSeconds(scene, 0.02);
  EXPECT_EQ(n, 2);
}

dg::Routine FramesThenDone(int* frames) {
  co_await dg::nextFrame();
  ++*frames;
  co_await dg::nextFrame();
  ++*frames;
}

TEST_F(RoutineTest, NextFrameResumesOnceAFrame) {
  int frames = 0;
  auto h = host->startRoutine(FramesThenDone(&frames));
  EXPECT_TRUE(dg::RoutineScheduler::isRunning(h));
  dgtest::stepFrame(scene);
  EXPECT_EQ(frames, 1);
  dgtest::stepFrame(scene);
  EXPECT_EQ(frames, 2);
  EXPECT_FALSE(dg::RoutineScheduler::isRunning(h));
}

TEST_F(RoutineTest, DisablingTheOwnerStopsIt) {
  int n = 0;
  host->startRoutine(Counter(&n, 0.1));
  host->setEnabled(false);
  // One second would be room for about ten passes at 0.1 s each; the count stays at the first.
  dgtest::stepSeconds(scene, 1.0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(dg::RoutineScheduler::count(), 0u);
  host->setEnabled(true);
  EXPECT_EQ(host->startRoutine(Counter(&n, 0.1)).id != 0, true);
}

dg::Routine SelfDisable(Host* h, int* after) {
  co_await dg::nextFrame();
  h->setEnabled(false);
  ++*after;  // the rest of this pass still runs
  co_await dg::nextFrame();
  ++*after;  // never reached
}

TEST_F(RoutineTest, DisablingFromInsideDoesNotResume) {
  int after = 0;
  host->startRoutine(SelfDisable(host, &after));
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameWaitsNotRealOnes) {
  int game = 0;
  bool real = false;
  host->startRoutine(Counter(&game, 0.25));
  // The flag is passed as an argument, not captured. Parameters are copied into the coroutine
  // frame, while captures would live in the temporary lambda, which is gone by the time the wait
  // ends.
  host->startRoutine([](bool* flag) -> dg::Routine {
    co_await dg::realSeconds(0.25);
    *flag = true;
  }(&real));
  dg::Time::timeScale = 0.0f;
  dgtest::stepSeconds(scene, 1.0);
  EXPECT_EQ(game, 1);
  EXPECT_TRUE(real);
  dg::Time::timeScale = 1.0f;
  dgtest::stepSeconds(scene, 0.3);
  EXPECT_EQ(game, 2);
}

dg::Routine Child(std::vector<int>* order) {
  order->push_back(1);
  co_await dg::seconds(0.2);
  order->push_back(2);
}
dg::Routine Parent(std::vector<int>* order) {
  order->push_back(0);
  // The child's first pass runs within the parent's, so 0 and 1 are both logged before
  // startRoutine returns. The 3 waits for the child to finish.
  co_await Child(order);
  order->push_back(3);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineContinuesWhenItEnds) {
  std::vector<int> order;
  host->startRoutine(Parent(&order));
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  dgtest::stepSeconds(scene, 0.25);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RoutineTest, DestroyingTheOwnerMidChildFreesEverything) {
  std::vector<int> order;
  host->startRoutine(Parent(&order));
  // The parent is suspended on the child and the child on its timer; both have to go with the
  // owner.
  dg::GameObject::destroy(&host->gameObject());
  scene.flushDestroyed();
  dgtest::stepSeconds(scene, 0.5);
  EXPECT_EQ(order, (std::vector<int>{0, 1}));
  EXPECT_EQ(dg::RoutineScheduler::count(), 0u);
}

// A frame past the pooled sizes: its locals must survive a wait like any other.
dg::Routine BigFrame(int* out) {
  // volatile keeps the array from being optimized away, so it really takes 4096 bytes in the
  // coroutine frame.
  volatile char scratch[4096];
  for (size_t i = 0; i < sizeof scratch; ++i) scratch[i] = static_cast<char>(i);
  co_await dg::nextFrame();
  int sum = 0;
  for (size_t i = 0; i < sizeof scratch; ++i) sum += static_cast<unsigned char>(scratch[i]);
  *out = sum;
}

TEST_F(RoutineTest, FinishedFramesAreReusedAndBigFramesStillWork) {
  int n = 0;
  // Two routines alive at once, then ended and started again: the frames come back.
  for (int round = 0; round < 3; ++round) {
    // The first round may take frames from the heap. Later rounds must run on the ones given back,
    // so the counter may not move.
    const uint64_t before = dg::RoutineScheduler::framesFromHeap();
    const dg::RoutineHandle a = host->startRoutine(Counter(&n, 0.1));
    const dg::RoutineHandle b = host->startRoutine(Counter(&n, 0.1));
    dgtest::stepSeconds(scene, 0.25);
    host->stopRoutine(a);
    host->stopRoutine(b);
    dgtest::stepSeconds(scene, 0.05);
    if (round > 0) {
      EXPECT_EQ(dg::RoutineScheduler::framesFromHeap(), before) << "round " << round;
    }
  }
  EXPECT_EQ(dg::RoutineScheduler::count(), 0u);

  // A sum of unsigned bytes is never -1, so this value remaining would mean the routine did not
  // finish.
  int sum = -1;
  host->startRoutine(BigFrame(&sum));
  dgtest::stepSeconds(scene, 0.05);
  int expected = 0;
  // Uses the same casts as BigFrame, so the result does not depend on whether char is signed: 16 *
  // 32640 = 522240.
  for (int i = 0; i < 4096; ++i) expected += static_cast<unsigned char>(static_cast<char>(i));
  EXPECT_EQ(sum, expected);
}

}  // namespace
