// The track of the day over a year of days: every track passes the track-file checks, never
// crosses itself and keeps its barriers apart; the same day always gives the same road.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/tracks/TrackGenerator.h"

namespace {

using content::TrackData;
using content::TrackDay;

// Do segments ab and cd cross or touch? The classic orientation test; a point on the other
// segment's line counts only when it lies within that segment.
bool segmentsCross(const dg::Vec3& a, const dg::Vec3& b, const dg::Vec3& c, const dg::Vec3& d) {
  auto side = [](const dg::Vec3& p, const dg::Vec3& q, const dg::Vec3& r) {
    const double v =
        static_cast<double>(q.x - p.x) * (r.z - p.z) - static_cast<double>(q.z - p.z) * (r.x - p.x);
    return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0;
  };
  auto within = [](const dg::Vec3& p, const dg::Vec3& q, const dg::Vec3& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.z, q.z) <= r.z &&
           r.z <= std::max(p.z, q.z);
  };
  const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
  if (s1 * s2 < 0 && s3 * s4 < 0) return true;
  return (s1 == 0 && within(a, b, c)) || (s2 == 0 && within(a, b, d)) ||
         (s3 == 0 && within(c, d, a)) || (s4 == 0 && within(c, d, b));
}

// Every pair of road segments that are not neighbours: the plain geometric test, independent of
// the generator's own clearance rule.
int crossings(const TrackData& t) {
  const int n = static_cast<int>(t.centre.size());
  int count = 0;
  for (int i = 0; i < n; ++i)
    for (int k = i + 2; k < n; ++k) {
      if (i == 0 && k == n - 1) continue;
      if (segmentsCross(t.centre[static_cast<size_t>(i)], t.centre[static_cast<size_t>(i + 1)],
                        t.centre[static_cast<size_t>(k)],
                        t.centre[static_cast<size_t>((k + 1) % n)])) {
        ADD_FAILURE() << "segments " << i << " and " << k << " of " << n << " cross";
        ++count;
      }
    }
  return count;
}

TEST(TrackOfTheDay, AYearOfDaysGivesValidRoadsThatNeverCrossThemselves) {
  TrackDay day;
  ASSERT_TRUE(TrackDay::parse("2027-01-01", day));
  int meadow = 0;
  for (int i = 0; i < 365; ++i, day = day.next()) {
    const TrackData t = content::generateDayTrack(day);
    SCOPED_TRACE(day.stamp());
    ASSERT_GE(t.centre.size(), 60u);
    EXPECT_EQ(crossings(t), 0);
    std::string why;
    EXPECT_TRUE(content::checkTrackLayout(t, 38.0f, why)) << why;
    EXPECT_EQ(t.checkpoints.size(), 10u);
    // The scoring gate in the lap's middle half, the other just before the lap line.
    ASSERT_EQ(t.gates.size(), 2u);
    const int n = static_cast<int>(t.centre.size());
    EXPECT_GE(t.gates[0], n / 4);
    EXPECT_LE(t.gates[0], 3 * n / 4);
    EXPECT_EQ(t.gates[1], n - 6);
    EXPECT_GE(t.length(), 900.0f);
    EXPECT_LE(t.length(), 2600.0f);
    for (size_t k = 1; k < t.checkpoints.size(); ++k)
      EXPECT_LT(t.checkpoints[k - 1], t.checkpoints[k]);
    for (size_t k = 1; k < t.gates.size(); ++k) EXPECT_LT(t.gates[k - 1], t.gates[k]);
    // Flat: no slope at all.
    for (const dg::Vec3& p : t.centre) EXPECT_EQ(p.y, 0.0f);
    meadow += t.theme == "meadow";
  }
  // Both looks come up through the year.
  EXPECT_GT(meadow, 60);
  EXPECT_LT(meadow, 305);
}

TEST(TrackOfTheDay, TheSameDayGivesTheSameRoadAndAnotherDayAnother) {
  TrackDay a, b;
  ASSERT_TRUE(TrackDay::parse("2027-03-14", a));
  ASSERT_TRUE(TrackDay::parse("2027-03-15", b));
  const TrackData t1 = content::generateDayTrack(a), t2 = content::generateDayTrack(a),
                  t3 = content::generateDayTrack(b);
  ASSERT_EQ(t1.centre.size(), t2.centre.size());
  for (size_t i = 0; i < t1.centre.size(); ++i) EXPECT_EQ(t1.centre[i], t2.centre[i]);
  EXPECT_TRUE(t1.centre.size() != t3.centre.size() || t1.centre[5] != t3.centre[5]);
}

TEST(TrackOfTheDay, DaysAreReadOnlyAsRealCalendarDays) {
  struct Case {
    const char* text;
    bool ok;
    int stamp;
  };
  const Case cases[] = {
      {"2027-01-03", true, 20270103},
      {"2028-02-29", true, 20280229},
      {"2027-02-29", false, 0},
      {"2027-13-01", false, 0},
      {"2027-00-10", false, 0},
      {"2027-04-31", false, 0},
      {"1999-12-31", false, 0},
      {"27-01-03", false, 0},
      {"2027-1-03x", false, 0},
      {"2027/01/03", false, 0},
      {"", false, 0},
      {"+027-01-03", false, 0},
  };
  for (const Case& c : cases) {
    TrackDay d;
    EXPECT_EQ(TrackDay::parse(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d.stamp(), c.stamp) << c.text;
    }
  }
  TrackDay d;
  ASSERT_TRUE(TrackDay::parse("2027-12-31", d));
  EXPECT_EQ(d.next().stamp(), 20280101);
  ASSERT_TRUE(TrackDay::parse("2028-02-28", d));
  EXPECT_EQ(d.next().stamp(), 20280229);
  EXPECT_EQ(d.label(), "28 FEB 2028");
}

}  // namespace
