// The ghost file: what is written reads back within a centimetre, and a file that is missing,
// empty, cut, from another version, damaged or huge is skipped by the ghost car with exactly
// one log line (none when there is simply no file yet).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Assets/GhostCar.h"
#include "Assets/GhostFile.h"
#include "FrameStepper.h"
#include "GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace fs = std::filesystem;

namespace {

// Poses run round an ellipse centred on x 150, z -20, with radii of 200 and 180 m and a height of
// 0.3, each 0.01 rad further on and turned about y by the same angle. The race time stays at 9000,
// 90.00 s, whatever the count, so it does not follow from the number of poses.
GhostData sampleGhost(size_t count) {
  GhostData d;
  d.track = 2;
  d.car = 0;
  d.raceTime = 9000;
  d.interval = 0.04f;
  for (size_t i = 0; i < count; ++i) {
    const float a = static_cast<float>(i) * 0.01f;
    d.poses.push_back({{200.0f * std::cos(a) + 150.0f, 0.3f, 180.0f * std::sin(a) - 20.0f},
                       glm::angleAxis(a, dg::Vec3(0, 1, 0))});
  }
  return d;
}

// The process id in the name keeps test processes that run side by side off each other's file.
// Removing a file that was not written is no error for fs::remove, so TearDown also suits a test
// that leaves none.
struct GhostFileTest : ::testing::Test {
  gametest::StateReset reset;
  fs::path file = fs::temp_directory_path() / ("dg-ghost-" + std::to_string(getpid()) + ".bin");
  void TearDown() override { fs::remove(file); }
};

TEST_F(GhostFileTest, WhatIsWrittenReadsBackWithinACentimetre) {
  const GhostData d = sampleGhost(3000);  // two minutes at 25 a second
  ASSERT_TRUE(GhostFile::write(file.string(), d));
  // 102400 bytes over 3000 poses leave about 34 bytes for a pose, header included.
  EXPECT_LT(fs::file_size(file), 100u * 1024u);
  const GhostReadResult r = GhostFile::read(file.string());
  ASSERT_TRUE(r.ok()) << GhostFile::describe(r.error);
  EXPECT_EQ(r.data.raceTime, 9000);
  EXPECT_FLOAT_EQ(r.data.interval, 0.04f);
  // The sizes must agree before the loop, which indexes both lists with one counter.
  ASSERT_EQ(r.data.poses.size(), d.poses.size());
  for (size_t i = 0; i < d.poses.size(); ++i) {
    // The bound is on the length of the whole difference: 1 cm off on each of three axes gives
    // 1.73 cm, still under 2 cm.
    ASSERT_LT(glm::length(r.data.poses[i].position - d.poses[i].position), 0.02f) << i;
    // A quaternion and its negative are the same turn, hence the absolute value. A dot product of
    // 0.999 is a half angle of about 2.6 degrees, so the two turns differ by about 5 degrees at
    // most.
    ASSERT_GT(std::abs(glm::dot(r.data.poses[i].rotation, d.poses[i].rotation)), 0.999f) << i;
  }
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

// Whatever stands at the temporary's name or the ghost's own (planted by someone else, or left
// by a killed run) is never followed or opened: a file outside the store folder keeps its bytes
// and the ghost lands as a file of its own.
TEST_F(GhostFileTest, PlantedLinksAndFifosAreNeverFollowed) {
  enum class Plant { LinkAtTemporary, LinkAtGhost, FifoAtTemporary, Leftover, Directory };
  struct Case {
    const char* what;
    Plant plant;
    // What write must return, which also picks the checks made after it.
    bool writes;
  } cases[] = {
      {"a link at the temporary to a file outside", Plant::LinkAtTemporary, true},
      {"a link at the ghost to a file outside", Plant::LinkAtGhost, true},
      {"a FIFO at the temporary, a reader on it", Plant::FifoAtTemporary, true},
      {"a leftover temporary of a killed run", Plant::Leftover, true},
      {"a directory at the temporary", Plant::Directory, false},
  };
  const fs::path dir = fs::temp_directory_path() / ("dg-ghost-plant-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty tree, so a link or directory left by the one before cannot
    // decide this one. For a link, remove_all takes the link and not its target.
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    const fs::path ghost = dir / "store" / "ghost-2-0.bin";
    // This must be the name write itself uses for its temporary, or the plants would stand where
    // nothing looks.
    const fs::path tmp = ghost.string() + ".tmp";
    const fs::path outside = dir / "precious.txt";
    std::ofstream(outside) << "mine";
    int reader = -1;
    switch (c.plant) {
      case Plant::LinkAtTemporary:
        fs::create_symlink(outside, tmp);
        break;
      case Plant::LinkAtGhost:
        fs::create_symlink(outside, ghost);
        break;
      case Plant::FifoAtTemporary:
        ASSERT_EQ(::mkfifo(tmp.c_str(), 0600), 0);
        // Without O_NONBLOCK this open would wait for a writer. With a reader present, a writer
        // that did open the FIFO would get through, and its bytes would show up in the read below.
        reader = ::open(tmp.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        break;
      case Plant::Leftover:
        std::ofstream(tmp) << "half a ghost";
        break;
      case Plant::Directory:
        // The inner directory makes the one at the temporary's name non-empty, so a plain remove
        // of that name fails and write has to give up.
        fs::create_directories(tmp / "inside");
        break;
    }
    EXPECT_EQ(GhostFile::write(ghost.string(), sampleGhost(50)), c.writes);
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
    if (c.writes) {
      // symlink_status looks at the name itself. A link still standing there would fail here even
      // if it led to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ghost)));
      EXPECT_TRUE(GhostFile::read(ghost.string()).ok());
      // Asking for the link's own status also catches a dangling link, which a plain exists would
      // report as absent.
      EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
    } else {
      EXPECT_TRUE(fs::is_directory(tmp / "inside")) << "left as it was";
    }
    if (reader >= 0) {
      char b[8];
      // The descriptor outlives the FIFO's name. read gives 0 when no writer has it open and -1
      // when one does but has sent nothing, so a positive count means bytes went in.
      EXPECT_LE(::read(reader, b, sizeof b), 0) << "nothing was written into the FIFO";
      ::close(reader);
    }
  }
  fs::remove_all(dir);
}

TEST_F(GhostFileTest, ABrokenFileIsSkippedWithOneLogLine) {
  const std::vector<uint8_t> good = GhostFile::encode(sampleGhost(500));
  // Applies one change to a copy of the good bytes, so each row is damaged in its own way and the
  // rows do not add up.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  const struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
    GhostReadError error;
  } rows[] = {
      {"empty", {}, GhostReadError::Empty},
      {"cut in the header", with([](auto& b) { b.resize(20); }), GhostReadError::Truncated},
      {"cut in the samples", with([](auto& b) { b.resize(b.size() / 2); }),
       GhostReadError::Truncated},
      {"another version", with([](auto& b) { b[4] = 9; }), GhostReadError::WrongVersion},
      {"a flipped bit", with([](auto& b) { b[200] ^= 0x10; }), GhostReadError::BadChecksum},
      {"not a ghost", with([](auto& b) { b[0] = 'X'; }), GhostReadError::NotAGhost},
      {"trailing bytes", with([](auto& b) { b.push_back(0); }), GhostReadError::BadData},
      {"a count beyond the limit", with([](auto& b) { b[20] = b[21] = b[22] = 0xff; }),
       GhostReadError::TooLarge},
      {"huge", std::vector<uint8_t>(4u << 20, 0x44), GhostReadError::TooLarge},
  };
  int warnings = 0;
  // The comparison adds 1 for a warning and 0 for other levels, so messages of another level do
  // not count as the one log line.
  const int sink = dg::Log::addSink(
      [&](dg::LogLevel level, const char*) { warnings += level == dg::LogLevel::Warning; });
  dg::Scene scene{2, "ghost"};
  // One ghost car serves the whole test, so the last Load also shows that earlier refusals do not
  // stop it from taking a good file.
  auto* ghost = scene.createObject("GhostCar")->addComponent<GhostCar>();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one path, and truncation keeps a short row from ending in the bytes of a
    // longer one. The temporary stream closes at the end of this statement, so the bytes are in
    // the file before it is read.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(r.bytes.data()),
               static_cast<std::streamsize>(r.bytes.size()));
    EXPECT_EQ(GhostFile::read(file.string()).error, r.error);
    // Reset after the direct read, so the count below covers what Load logs and nothing else.
    warnings = 0;
    EXPECT_FALSE(ghost->Load(file.string()));
    EXPECT_FALSE(ghost->loaded());
    EXPECT_EQ(warnings, 1);
  }
  // No file yet is the normal state of a new track: nothing to say.
  fs::remove(file);
  warnings = 0;
  EXPECT_FALSE(ghost->Load(file.string()));
  EXPECT_EQ(warnings, 0);
  // A good file for another car is not this car's ghost.
  GhostData other = sampleGhost(10);
  // Only the car differs from the ghost accepted at the end, so the refusal comes from the car
  // number and not from the contents.
  other.car = 3;
  ASSERT_TRUE(GhostFile::write(file.string(), other));
  EXPECT_FALSE(ghost->Load(file.string()));
  EXPECT_EQ(warnings, 1);
  ASSERT_TRUE(GhostFile::write(file.string(), sampleGhost(10)));
  EXPECT_TRUE(ghost->Load(file.string()));
  dg::Log::removeSink(sink);
}

}  // namespace
