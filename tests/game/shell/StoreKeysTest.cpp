// The stored names of every key the game keeps: players' files hold these exact strings, so a
// key that is renamed in code must still read and write the same name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "Assets/StoreKeys.h"
#include "engine/prefs/Prefs.h"

namespace shelltest {
namespace {

struct IntCase {
  dg::IntKey key;
  std::string_view stored;
  int fallback;
};

const IntCase kIntKeys[] = {
    {StoreKeys::Money, "Money", 0},
    {StoreKeys::SelectedCar, "SelectedCar", 0},
    {StoreKeys::SelectedVariant, "SelectedVariant", 0},
    {StoreKeys::SelectedMap, "SelectedMap", 1},
    {StoreKeys::RealSelectedMap, "RealSelectedMap", 2},
    {StoreKeys::Zorluk, "Zorluk", 0},
    {StoreKeys::carUnlocked(1), "isCarLocked1", 0},
    {StoreKeys::carUnlocked(3), "isCarLocked3", 0},
    {StoreKeys::upgradeLevel(0, 0), "0Upgrade0", 1},
    {StoreKeys::upgradeLevel(2, 1), "2Upgrade1", 1},
    {StoreKeys::upgradeLevel(3, 2), "3Upgrade2", 1},
    {StoreKeys::bestLap(2, 0), "BestLap2Car0", 0},
    {StoreKeys::bestLap(3, 1), "BestLap3Car1", 0},
    {StoreKeys::bestRace(2, 3), "BestRace2Car3", 0},
    {StoreKeys::bestRace(13, 10), "BestRace13Car10", 0},  // numbers of more than one digit
    {StoreKeys::bestLapOfDay(4, 0, 20270103), "BestLap4Car0Day20270103", 0},
    {StoreKeys::bestRaceOfDay(4, 3, 20271231), "BestRace4Car3Day20271231", 0},
    {StoreKeys::Ghosts, "Ghosts", 1},
    {StoreKeys::AutoGas, "AutoGas", 0},
    {StoreKeys::SteeringAssist, "SteeringAssist", 0},
    {StoreKeys::HandSwap, "HandSwap", 0},
    {StoreKeys::Vibration, "Vibration", 1},
    {StoreKeys::HintsDone, "HintsDone", 0},
    {StoreKeys::RaceMode, "RaceMode", 0},
    {StoreKeys::RenderQuality, "RenderQuality", 0},  // the engine's, listed with the game's
};

struct FloatCase {
  dg::FloatKey key;
  std::string_view stored;
  float fallback;
};

const FloatCase kFloatKeys[] = {
    {StoreKeys::MasterVolume, "MasterVolume", 1.0f},
    {StoreKeys::MusicVolume, "MusicVolume", 1.0f},
    {StoreKeys::MotorVolume, "MotorVolume", 1.0f},
    {StoreKeys::EffectVolume, "EffectVolume", 1.0f},
};

TEST(StoreKeys, KeepTheNamesAndDefaultsPlayersFilesHold) {
  for (const IntCase& c : kIntKeys) {
    EXPECT_EQ(c.key.name(), c.stored);
    EXPECT_STREQ(c.key.c_str(), std::string(c.stored).c_str());
    EXPECT_EQ(c.key.fallback(), c.fallback) << c.stored;
  }
  for (const FloatCase& c : kFloatKeys) {
    EXPECT_EQ(c.key.name(), c.stored);
    EXPECT_EQ(c.key.fallback(), c.fallback) << c.stored;
  }
}

// A key reads what was stored under its name by anything else (an older build, a script), and
// writes under that name.
TEST(StoreKeys, ReadAndWriteTheStoredName) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "store-keys";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_EQ(dg::Prefs::open((dir / "p.db").string()), dg::PrefsOpenResult::Opened);
  int value = 100;
  for (const IntCase& c : kIntKeys) {
    EXPECT_EQ(dg::Prefs::get(c.key), c.fallback) << c.stored << ": absent, the key's default";
    dg::Prefs::setInt(std::string(c.stored), ++value);
    EXPECT_EQ(dg::Prefs::get(c.key), value) << c.stored;
    dg::Prefs::set(c.key, -value);
    EXPECT_EQ(dg::Prefs::getInt(std::string(c.stored), 0), -value) << c.stored;
  }
  for (const FloatCase& c : kFloatKeys) {
    EXPECT_EQ(dg::Prefs::get(c.key), c.fallback) << c.stored;
    dg::Prefs::setFloat(std::string(c.stored), 0.25f);
    EXPECT_EQ(dg::Prefs::get(c.key), 0.25f) << c.stored;
  }
  dg::Prefs::close();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace shelltest
