/*
 * Checks how a line's point list grows, shrinks and handles bad input, on a fresh scene and
 * LineRenderer built for each test: storage must grow by doubling, and a bad write must fail a
 * check while a bad read gives a zero point.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CheckFailure.h"
#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"

using namespace dg;

namespace {

struct Lines : testing::Test {
  dgtest::EngineReset reset;
  Scene scene{2, "lines"};
  LineRenderer* line = nullptr;
  void SetUp() override {
    scene.activate();
    line = scene.createObject("trail")->addComponent<LineRenderer>();
  }
};

TEST_F(Lines, GrowingByOneReallocatesOnlyWhenCapacityDoubles) {
  int reallocations = 0;
  const Vec3* data = nullptr;
  for (int i = 0; i < 2000; ++i) {
    line->setPositionCount(line->positionCount() + 1);
    line->setPosition(i, Vec3(0, 0, static_cast<float>(i)));
    // The null start makes the first pass count too, so the limit of 8 is one initial buffer plus
    // seven doublings, 16 up to 2048.
    if (line->positions().data() != data) {
      ++reallocations;
      data = line->positions().data();
    }
  }
  EXPECT_EQ(line->positionCount(), 2000);
  EXPECT_LE(reallocations, 8) << "2000 points from a reserve of 16 need 7 doublings";
  for (int i : {0, 999, 1999}) EXPECT_EQ(line->getPosition(i), Vec3(0, 0, static_cast<float>(i)));
}

TEST_F(Lines, BadIndicesAndCountsAreHarmless) {
  line->setPositionCount(3);
  line->setPosition(0, Vec3(1, 0, 0));
  for (int past : {3, -1})  // a bug in the caller
    EXPECT_THAT(dgtest::failedCheck([&] { line->setPosition(past, Vec3(9)); }),
                testing::HasSubstr("index outside the line"))
        << past;
  EXPECT_EQ(line->getPosition(7), Vec3(0.0f));
  line->setPositionCount(-5);
  EXPECT_EQ(line->positionCount(), 0);
  line->addPosition(Vec3(2, 0, 0));
  // Growing from one point to three copies the last point, (2, 0, 0), into indices 1 and 2.
  line->setPositionCount(3);
  EXPECT_EQ(line->getPosition(2), Vec3(2, 0, 0))
      << "new points start at the line's end, not the origin";
}

}  // namespace
