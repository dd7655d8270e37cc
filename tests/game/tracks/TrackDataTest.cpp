// Track files: the shipped track's shape and markers, and bad files refused with the reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/tracks/TrackData.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

TEST(TrackDataFile, Track2IsAClosedRaceableLoop) {
  content::TrackData t;
  ASSERT_TRUE(t.load(std::string(DG_CONTENT_DIR) + "/tracks/track2.json"));
  EXPECT_GE(t.length(), 1200.0f);
  EXPECT_LE(t.length(), 1800.0f);
  EXPECT_GE(t.checkpoints.size(), 8u);
  EXPECT_LE(t.checkpoints.size(), 12u);
  EXPECT_GE(t.gates.size(), 4u);
  EXPECT_LE(t.gates.size(), 6u);
  EXPECT_GE(t.width, 10.0f);
  // Checkpoints and gates in driving order from the lap line.
  for (size_t i = 1; i < t.checkpoints.size(); ++i)
    EXPECT_GT(t.checkpoints[i], t.checkpoints[i - 1]);
  for (size_t i = 1; i < t.gates.size(); ++i) EXPECT_GT(t.gates[i], t.gates[i - 1]);
  // A straight for the start: the heading wanders by under 8 degrees over 150 m past the line.
  const dg::Vec3 t0 = t.tangent(t.startIndex);
  for (int i = 0; i < 25; ++i)
    EXPECT_GT(glm::dot(t0, t.tangent(t.startIndex + i)), std::cos(8.0f * dg::math::kDeg2Rad)) << i;
  // Neighbouring points are a few metres apart all the way round.
  for (int i = 0; i < static_cast<int>(t.centre.size()); ++i) {
    const float d = glm::length(t.centre[static_cast<size_t>(t.wrap(i + 1))] -
                                t.centre[static_cast<size_t>(i)]);
    EXPECT_GT(d, 1.0f);
    EXPECT_LT(d, 12.0f);
  }
}

TEST(TrackDataFile, GeometryHelpers) {
  content::TrackData t;
  t.centre = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  EXPECT_FLOAT_EQ(t.length(), 40.0f);
  EXPECT_EQ(t.wrap(-1), 3);
  EXPECT_EQ(t.wrap(9), 1);
  EXPECT_EQ(t.nearest({9, 0, 11}), 2);
  // At point 1 the road runs toward +x on average (from point 0 to 2): its right is -z.
  const dg::Vec3 r = t.right(1);
  EXPECT_NEAR(r.y, 0.0f, 1e-6);
  EXPECT_NEAR(glm::dot(r, t.tangent(1)), 0.0f, 1e-6);
  EXPECT_GT(glm::cross(t.tangent(1), r).y, -1e-6);  // y up, +x right of +z
}

TEST(TrackDataFile, GentleHillsAndIntegralNumbersAreFine) {
  const fs::path file = fs::temp_directory_path() / ("dg-hill-" + std::to_string(::getpid()));
  std::ofstream(file) << "{\"centre\": [[0,0,0],[0,2,10],[10,2,10],[10,0,0]], \"startIndex\": 2.0, "
                         "\"checkpoints\": [1, 3], \"width\": 14}";
  content::TrackData t;
  EXPECT_TRUE(t.load(file.string()));
  EXPECT_EQ(t.startIndex, 2);
  fs::remove(file);
}

TEST(TrackDataFile, BadFilesAreRefusedWithTheReasonAndLogNothing) {
  const fs::path dir = fs::temp_directory_path() / ("dg-track-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Row {
    const char* what;
    const char* text;  // nullptr: no file at all
    const char* why;   // part of the reason the loader gives
  } rows[] = {
      {"missing", nullptr, "cannot be opened"},
      {"not JSON", "{\"centre\": [[0,0,0],", "is not valid JSON"},
      {"no centre", "{\"width\": 12}", "no 'centre' list"},
      {"too few points", "{\"centre\": [[0,0,0],[0,0,5]]}", "the centre line needs at least"},
      {"a bad point", "{\"centre\": [[0,0,0],[0,0],[5,0,5]]}", "a centre point is not [x, y, z]"},
      {"points on top of each other", "{\"centre\": [[0,0,0],[0,0,0],[5,0,5]]}",
       "two neighbouring centre points coincide"},
      {"checkpoint off the line", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"checkpoints\": [3]}",
       "'checkpoints' holds an index outside the centre line"},
      {"negative width", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"width\": -3}",
       "'width' must be a number from"},
      {"start off the line", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"startIndex\": 7}",
       "'startIndex' is outside the centre line"},
      // Numbers out of range are refused before any conversion, never wrapped.
      {"start index 1e300", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"startIndex\": 1e300}",
       "'startIndex' is outside the centre line"},
      {"start index 2^32", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"startIndex\": 4294967296}",
       "'startIndex' is outside the centre line"},
      {"start index 2^64",
       "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"startIndex\": 18446744073709551615}",
       "'startIndex' is outside the centre line"},
      {"start index with a fraction",
       "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"startIndex\": 1.5}",
       "'startIndex' is outside the centre line"},
      {"edge markers 1e300", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"edgeMarkers\": 1e300}",
       "'edgeMarkers' must be a whole number"},
      {"marker first beyond 32 bits",
       "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"markerFirst\": -1099511627781}", "'markerFirst'"},
      {"checkpoint 2^32 + 1",
       "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"checkpoints\": [4294967297]}",
       "'checkpoints' holds an index outside the centre line"},
      {"width 1e300", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"width\": 1e300}",
       "'width' must be a number from"},
      {"a point far away", "{\"centre\": [[0,0,0],[0,0,5],[1e300,0,5]]}",
       "a centre point lies beyond"},
      {"a point 20 km out", "{\"centre\": [[0,0,0],[0,0,5],[20000,0,5]]}",
       "a centre point lies beyond"},
      {"a name that is a number", "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"name\": 5}",
       "'name' is not a text"},
      {"a marker order that is a list",
       "{\"centre\": [[0,0,0],[0,0,5],[5,0,5]], \"markerOrder\": []}", "'markerOrder' must be"},
      // A wall of road that no car climbs: the checkpoints past it cannot be reached.
      {"a cliff",
       "{\"centre\": [[0,0,0],[0,0,10],[0,50,20],[10,50,20],[10,0,0]], \"checkpoints\": [2]}",
       "cannot be reached"},
  };
  int errors = 0;
  const int sink = dg::Log::addSink(
      [&](dg::LogLevel level, const char*) { errors += level == dg::LogLevel::Error; });
  for (const Row& r : rows) {
    const fs::path file = dir / "t.json";
    fs::remove(file);
    if (r.text) std::ofstream(file) << r.text;
    content::TrackData t;
    t.name = "kept";
    errors = 0;
    const dg::Result<void> loaded = t.load(file.string());
    EXPECT_FALSE(loaded) << r.what;
    EXPECT_NE(loaded.error().find(r.why), std::string::npos) << r.what << ": " << loaded.error();
    EXPECT_NE(loaded.error().find(file.string()), std::string::npos) << "names the file";
    EXPECT_EQ(errors, 0) << r.what << ": the caller logs what it does instead";
    EXPECT_EQ(t.name, "kept") << r.what;  // a refused file changes nothing
  }
  dg::Log::removeSink(sink);
  fs::remove_all(dir);
}

}  // namespace
