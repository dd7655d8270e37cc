// The racing line: marker order, the spline, the wander, laying it on the road, the driving
// step's look-ahead and re-targeting.
#include "BotFixture.h"
#include "engine/core/Random.h"

using namespace dgtest;

// Checks how a bot's racing line is built from markers and then followed. The marker reordering
// and the spline formula are called directly with known input, then GenerateClosedSmoothPath turns
// left and right marker pairs into control points and an evenly spread path, which controlPoints()
// lets the tests compare. The driving tests fill smoothPath, smoothSegmentCount and smoothIndex by
// hand and read back the new index and the target written to the bot's record. Most table rows
// build a scene of their own and unload it at the end, so no marker or bot carries over to the
// next row.
class BotLine : public BotWorld {};

TEST_F(BotLine, RearrangedMarkerArray) {
  std::vector<dg::GameObject*> objs;
  std::vector<dg::Ref<dg::Transform>> dizi;
  for (int i = 0; i < 190; ++i) {
    objs.push_back(scene().createObject("M" + std::to_string(i)));
    dizi.emplace_back(&objs.back()->transform());
  }
  const auto out = BotFindDestination::DuzenlenmisDiziOlustur(dizi);
  // The result joins two descending runs: 112 down to 0 is 113 entries and 178 down to 112 is 67,
  // which makes 180. Marker 112 is in both runs, so the list begins and ends on the same marker.
  ASSERT_EQ(out.size(), 180u);
  struct Row {
    size_t at;
    int marker;
  } rows[] = {
      {0, 112},   {1, 111},   {112, 0},    // 112 down to 0
      {113, 178}, {114, 177}, {179, 112},  // then 178 down to 112 again
  };
  for (const Row& r : rows)
    EXPECT_EQ(out[r.at].get(), &objs[static_cast<size_t>(r.marker)]->transform()) << r.at;
  // Marker 185 stands for the tail from 179 to 189, which neither run reaches. The input has 190
  // markers so that such a tail exists.
  for (auto& m : out)
    EXPECT_NE(m.get(), &objs[185]->transform()) << "entries past 178 are left out";

  // Too few markers: logged, and the driving order is kept rather than read out of bounds.
  std::vector<dg::Ref<dg::Transform>> shortList(dizi.begin(), dizi.begin() + 50);
  EXPECT_EQ(BotFindDestination::DuzenlenmisDiziOlustur(shortList).size(), 50u);
}

TEST_F(BotLine, CatmullRomPassesThroughItsControlPoints) {
  const dg::Vec3 p0(0, 0, 0), p1(1, 2, 0), p2(4, 2, 1), p3(5, 0, 3);
  struct Row {
    float t;
    dg::Vec3 expect;
  } rows[] = {
      {0.0f, p1},
      {1.0f, p2},
      {0.5f,
       0.5f * (2.0f * p1 + (p2 - p0) * 0.5f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * 0.25f +
               (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * 0.125f)},
  };
  // The middle row writes out the uniform Catmull-Rom polynomial with t, t squared and t cubed as
  // 0.5, 0.25 and 0.125. In x that is 0.5 * (2 + 2 + 1.5 - 0.5) = 2.5; the whole point is (2.5,
  // 2.25, 0.375). The first two rows pin the ends: t = 0 is the second point and t = 1 the third.
  for (const Row& r : rows) {
    const dg::Vec3 v = BotFindDestination::CatmullRom(p0, p1, p2, p3, r.t);
    EXPECT_NEAR(glm::distance(v, r.expect), 0.0f, 1e-5f) << r.t;
  }
  // Evenly spaced collinear points give a straight, evenly paced span.
  const dg::Vec3 mid =
      BotFindDestination::CatmullRom({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f);
  // The span lies between the two inner points, x = 1 and x = 2, so halfway is 1.5; the outer
  // points shape the curve but are not on the span.
  EXPECT_NEAR(mid.x, 1.5f, 1e-5f);
}

TEST_F(BotLine, PointsSpreadEvenlyOverTheSpans) {
  // Point k lies k * markers / segments spans along the closed line. For point 1 that gives 25 /
  // 50 = 0.5, inside span 0; 100 / 50 = 2, exactly on control point 2; and 10 / 10 = 1, on control
  // point 1.
  struct Case {
    int markers, segments;
    float firstT;  // t of point 1 within its span
    int spanOfPoint1;
  } cases[] = {
      {25, 50, 0.5f, 0},   // two points a span: t = 0 and t = 0.5
      {100, 50, 0.0f, 2},  // every second control point
      {10, 10, 0.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markers);
    dg::Scene s(2, "line");
    auto* bot = s.createObject("Bot");
    auto* d = bot->addComponent<BotFindDestination>();
    auto* l = &s.createObject("L")->transform();
    auto* r = &s.createObject("R")->transform();
    for (int i = 0; i < c.markers; ++i) {
      s.createObject("l", l)->transform().setPosition({-5, 0, static_cast<float>(i) * 10});
      s.createObject("r", r)->transform().setPosition({5, 0, static_cast<float>(i) * 10});
      // The child just created is child i, so the lists are filled in driving order and entry i on
      // the left faces entry i on the right. That pairing is what makes a control point.
      d->lefts.emplace_back(l->child(i));
      d->rights.emplace_back(r->child(i));
    }
    const auto path = d->GenerateClosedSmoothPath(c.segments);
    ASSERT_EQ(path.size(), static_cast<size_t>(c.segments));
    // Each control point is a random draw between its two markers, so the expected values have to
    // be read back after the path is generated; the markers alone do not give them.
    const auto& P = d->controlPoints();
    ASSERT_EQ(P.size(), static_cast<size_t>(c.markers));
    EXPECT_NEAR(glm::distance(path[0], P[0]), 0.0f, 1e-4f) << "point 0 is control point 0";
    if (c.firstT == 0.0f) {
      EXPECT_NEAR(glm::distance(path[1], P[static_cast<size_t>(c.spanOfPoint1)]), 0.0f, 1e-4f);
    } else {
      // The line is closed, so the point before control point 0 is the last one. With 25 markers
      // the span from P[0] to P[1] is shaped by P[24] and P[2].
      const int n = c.markers;
      const dg::Vec3 expect =
          BotFindDestination::CatmullRom(P[static_cast<size_t>(n - 1)], P[0], P[1], P[2], c.firstT);
      EXPECT_NEAR(glm::distance(path[1], expect), 0.0f, 1e-4f);
    }
    s.unload();
  }
}

TEST_F(BotLine, WanderStaysBetweenTheEdgesAndStartsNearFactor) {
  addStraightMarkers(200, 2.0f);
  auto* d = scene().createObject("Bot")->addComponent<BotFindDestination>();
  for (int i = 0; i < 200; ++i)
    d->lefts.emplace_back(left->child(i)), d->rights.emplace_back(right->child(i));
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    dg::Random::seed(seed);
    // Set afresh for each seed, so that the band checked for the first control point holds
    // whatever the previous pass left in the field.
    d->factor = 0.5f;
    (void)d->GenerateClosedSmoothPath(10);
    const auto& P = d->controlPoints();
    // Markers at x = -5 .. 5: factor 0.5 +- 0.05 is x in [-0.5, 0.5].
    EXPECT_GE(P[0].x, -0.5f - 1e-5f);
    EXPECT_LE(P[0].x, 0.5f + 1e-5f);
    for (const auto& p : P) {
      EXPECT_GE(p.x, -5.0f - 1e-5f);
      EXPECT_LE(p.x, 5.0f + 1e-5f);
      // Exact, because both edges are at height 0 and a point between them can have no other
      // height; no road is fitted here.
      EXPECT_EQ(p.y, 0.0f);
    }
  }
  // Two bots on the same markers draw different lines.
  dg::Random::seed(9);
  (void)d->GenerateClosedSmoothPath(10);
  // This has to be a copy: the next call draws the control points again, and a reference would be
  // compared with itself.
  const auto first = d->controlPoints();
  (void)d->GenerateClosedSmoothPath(10);
  EXPECT_NE(first[50].x, d->controlPoints()[50].x);
}

TEST_F(BotLine, EmptyOrMismatchedMarkersGiveASaneLine) {
  auto* d = scene().createObject("Bot")->addComponent<BotFindDestination>();
  EXPECT_TRUE(d->GenerateClosedSmoothPath(50).empty()) << "no markers, no line";
  addStraightMarkers(3);
  d->lefts = {left->child(0), left->child(1), left->child(2)};
  d->rights = {right->child(0), right->child(1)};  // one short
  EXPECT_EQ(d->GenerateClosedSmoothPath(6).size(), 6u) << "the matched pairs make the line";
  // Markers are present here, so the empty result comes from the request for zero points alone.
  EXPECT_TRUE(d->GenerateClosedSmoothPath(0).empty());
}

TEST_F(BotLine, FindPathLaysTheLineOnTheRoad) {
  // Road at height 2 everywhere but a hole round z = 60..80, where points keep the height
  // of the point before them.
  auto* a = scene().createObject("RoadA");
  a->setLayer(content::kRoadLayer);
  // The box is 1 m high and centred at 1.5, so its top is at 2; the second road's top is 3.5 + 0.5
  // = 4. Different heights show which road a point was fitted to.
  a->transform().setPosition({0, 1.5f, 20});
  a->addComponent<dg::BoxCollider>()->setSize({40, 1, 70});  // z -15 .. 55
  auto* b = scene().createObject("RoadB");
  b->setLayer(content::kRoadLayer);
  b->transform().setPosition({0, 3.5f, 110});
  b->addComponent<dg::BoxCollider>()->setSize({40, 1, 40});  // z 90 .. 130, top at 4
  addStraightMarkers(13);                                    // z 0 .. 120
  addRoster();
  TestBot bot = addBot("Bot");
  // As many points as marker pairs puts point i on pair i, at z = 10 * i, so the indexes below can
  // be read as places on the road. It must be set before the scene is activated, when the roster
  // builds the line.
  bot.driver->smoothSegmentCount = 13;
  scene().activate();
  const auto& path = bot.driver->smoothPath;
  ASSERT_EQ(path.size(), 13u);
  EXPECT_NEAR(path[0].y, 2.0f, 1e-3f);
  EXPECT_NEAR(path[5].y, 2.0f, 1e-3f);   // z = 50
  EXPECT_NEAR(path[7].y, 2.0f, 1e-3f);   // z = 70: over the hole
  // Past the hole the height comes from the road again, so the kept 2 is dropped as soon as a
  // point has road beneath it.
  EXPECT_NEAR(path[10].y, 4.0f, 1e-3f);  // z = 100
  EXPECT_EQ(bot.record->TargetPosition, path[0]) << "the target is point 0, fitted";
  EXPECT_TRUE(bot.rb->interpolate());
}

TEST_F(BotLine, LookAheadGrowsWithSpeedAndWraps) {
  struct Case {
    float speed;
    int from, count, expect;
  } cases[] = {
      {0, 4, 50, 5},                                      // below 20: the next point
      {19.9f, 4, 50, 5}, {20, 4, 50, 6}, {45, 4, 50, 7},  // three on
      {45, 48, 50, 1},                                    // past the end: wraps to the start
      {45, 49, 50, 2},
  };
  // The rows fit a step of 1 plus the whole part of speed / 20: 19.9 gives 1, 20 gives 2 and 45
  // gives 3. From index 48 of 50, three on is 51, which wraps to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(c.speed);
    dg::Scene s(2, "look");
    auto* go = s.createObject("Bot");
    auto* d = go->addComponent<BotFindDestination>();
    auto rec = std::make_shared<BotSO>();
    d->Bot = rec;
    for (int i = 0; i < c.count; ++i) d->smoothPath.push_back({0, 0, static_cast<float>(i)});
    d->smoothSegmentCount = c.count;
    d->smoothIndex = c.from;
    rec->speed = c.speed;
    go->transform().setPosition(d->smoothPath[static_cast<size_t>(c.from)]);  // on its point
    // A zero time step keeps the bot where it is, so what is tested is the choice of the next
    // point.
    d->drive(0.0f);
    EXPECT_EQ(d->smoothIndex, c.expect);
    EXPECT_EQ(rec->TargetPosition, d->smoothPath[static_cast<size_t>(c.expect)]);
    s.unload();
  }
}

TEST_F(BotLine, DrivingMovesTowardTheTargetAtSpeedAndTurnsAtStandstill) {
  addRoad();
  scene().activate();
  TestBot bot = addBot("Bot");
  bot.driver->Bot = bot.record;
  // The path runs along +x while the bot starts facing +z, so it has a quarter turn to make before
  // it can drive straight.
  bot.driver->smoothPath = {{0, 0.05f, 0}, {20, 0.05f, 0}, {40, 0.05f, 0}};
  bot.driver->smoothSegmentCount = 3;
  bot.driver->smoothIndex = 1;
  bot.record->TargetPosition = bot.driver->smoothPath[1];
  bot.driver->setEnabled(true);

  bot.record->speed = 0;
  run(0.5);
  EXPECT_NEAR(glm::distance(bot.position(), dg::Vec3(0, 0.05f, 0)), 0.0f, 1e-4f)
      << "speed 0 stands";
  EXPECT_GT(dg::math::angle(bot.go->transform().rotation(), dg::Quat(1, 0, 0, 0)), 45.0f)
      << "but turns";

  bot.record->speed = 10;
  const dg::Vec3 before = bot.position();
  run(1.0);
  // 10 m/s for 1 s is 10 m, well short of the target 20 m away, so no new target interferes. The
  // tolerance leaves room for one 0.02 s physics step, which is 0.2 m at this speed.
  EXPECT_NEAR(bot.position().x - before.x, 10.0f, 0.3f);
}

TEST_F(BotLine, RetargetingJoinsTenPointsAheadAndWraps) {
  struct Case {
    int nearest, expect;
  } cases[] = {
      {0, 10},
      {20, 30},
      {45, 5},  // among the last ten: near the start
      {49, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nearest);
    dg::Scene s(2, "retarget");
    auto* go = s.createObject("Bot");
    auto* d = go->addComponent<BotFindDestination>();
    auto rec = std::make_shared<BotSO>();
    d->Bot = rec;
    for (int i = 0; i < 50; ++i) {
      const float a = 2.0f * dg::math::kPi * static_cast<float>(i) / 50.0f;
      d->smoothPath.push_back({std::sin(a) * 50, 0, std::cos(a) * 50});
    }
    // Scaling by 1.05 pushes the bot 2.5 m outward from a ring of radius 50. Neighbouring points
    // are about 6.3 m apart, so the intended point is still clearly the nearest.
    go->transform().setPosition(d->smoothPath[static_cast<size_t>(c.nearest)] *
                                1.05f);  // just off the line
    d->FindClosestSmoothIndex();
    // Ten on from the nearest point, modulo 50: 45 + 10 = 55 becomes 5, and 49 + 10 = 59 becomes
    // 9.
    EXPECT_EQ(d->smoothIndex, c.expect);
    EXPECT_EQ(rec->TargetPosition, d->smoothPath[static_cast<size_t>(c.expect)]);
    s.unload();
  }
}
