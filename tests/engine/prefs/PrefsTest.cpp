#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;
using dg::Prefs;

namespace {

struct PrefsTest : testing::Test {
  fs::path dir;
  std::string file;
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("dg-prefs-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = (dir / "prefs.db").string();
  }
  void TearDown() override {
    Prefs::close();
    fs::remove_all(dir);
  }
};

TEST_F(PrefsTest, RoundTripDefaultsAndReopen) {
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 0);
  EXPECT_EQ(Prefs::getInt("Money", 1000), 1000) << "each reader passes its own default";
  EXPECT_FLOAT_EQ(Prefs::getFloat("MasterVolume", 1.0f), 1.0f);
  Prefs::setInt("Money", 2147483647);
  Prefs::setInt("2Upgrade1", 2);
  Prefs::setFloat("MusicVolume", 0.35f);
  Prefs::setInt("Money", -5);  // replaces
  EXPECT_EQ(Prefs::getInt("Money", 0), -5);
  EXPECT_EQ(Prefs::getInt("0Upgrade1", 1), 1) << "another car's key is untouched";
  // A key stored as float reads as the default when asked as int.
  EXPECT_EQ(Prefs::getInt("MusicVolume", 9), 9);
  Prefs::close();
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), -5);
  EXPECT_EQ(Prefs::getInt("2Upgrade1", 1), 2);
  EXPECT_FLOAT_EQ(Prefs::getFloat("MusicVolume", 1.0f), 0.35f);
}

TEST_F(PrefsTest, KeysAreDataNotSql) {
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  const std::string evil = "x'); DROP TABLE prefs; --";
  Prefs::setInt(evil, 3);
  EXPECT_EQ(Prefs::getInt(evil, 0), 3);
  Prefs::setInt("Money", 10);
  EXPECT_EQ(Prefs::getInt("Money", 0), 10);
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndTheStoreWorks) {
  {
    std::ofstream out(file, std::ios::binary);
    out << "this is not a database, just some bytes that a crash or a user left here";
  }
  std::vector<std::string> errors;
  const int sink = dg::Log::addSink([&](dg::LogLevel level, const char* text) {
    if (level == dg::LogLevel::Error) errors.emplace_back(text);
  });
  EXPECT_EQ(Prefs::open(file), dg::PrefsOpenResult::RecoveredCorrupt);
  dg::Log::removeSink(sink);
  EXPECT_EQ(errors.size(), 1u);
  int aside = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(Prefs::getInt("Money", 0), 0);
  Prefs::setInt("Money", 7);
  EXPECT_EQ(Prefs::getInt("Money", 0), 7);
}

TEST_F(PrefsTest, UnwritablePlaceKeepsValuesInMemory) {
  const std::string bad = (dir / "no" / "such" / "dir" / "prefs.db").string();
  EXPECT_EQ(Prefs::open(bad), dg::PrefsOpenResult::Failed);
  Prefs::setInt("Money", 4);
  EXPECT_EQ(Prefs::getInt("Money", 0), 4);
}

}  // namespace
