// Progress survives kill -9 at any moment: the game is launched again and again on one store,
// buying upgrades and writing other keys, and killed with SIGKILL at random moments or right
// after a random fsync (between two commits). After each
// kill every write the game acknowledged (a print that followed it) is in the store, and the
// money spent matches the levels bought exactly. Two games buying at once on one store spend
// exactly the prices of the levels they bought.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Assets/Market.h"
#include "Assets/StoreKeys.h"
#include "engine/prefs/Prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dg::Prefs;

constexpr int kStartMoney = 2000000000;
constexpr int kCars = 4, kUpgrades = 3;

// Written only by this test's scripts, to see which of a killed run's writes reached the file.
constexpr dg::IntKey kKillCounter{"KillCounter", 0};

std::string upgradeName(int car, int u) {
  return std::string(StoreKeys::upgradeLevel(car, u).name());
}

// What the store holds, as the game would read it.
struct Progress {
  int money = 0;
  std::map<std::string, int> levels;
  int counter = 0;
};
Progress readStore(const std::string& file) {
  Progress p;
  EXPECT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened) << "the store opens as it is";
  p.money = Prefs::get(StoreKeys::Money);
  for (int c = 0; c < kCars; ++c)
    for (int u = 0; u < kUpgrades; ++u)
      p.levels[upgradeName(c, u)] = Prefs::get(StoreKeys::upgradeLevel(c, u));
  p.counter = Prefs::get(kKillCounter);
  Prefs::close();
  return p;
}

int64_t spentOn(int level) {
  int64_t sum = 0;
  for (int l = 1; l < level; ++l) sum += Market::CalculatePrice(l);
  return sum;
}

// The garage session of one launch: purchases across cars and upgrades, each followed by prints
// that acknowledge it, with other writes in between.
std::string script(int purchases, int counterFrom, std::mt19937& rng) {
  std::string s = "frames 5\ntap MenuLeftButton\ntap MenuLeftButton\nframes 40\n";
  for (int i = 0; i < purchases; ++i) {
    const int car = static_cast<int>(rng() % kCars), u = static_cast<int>(rng() % kUpgrades);
    s += "set prefs SelectedCar int " + std::to_string(car) + "\n";
    s += "tap Upgrade" + std::to_string(u) + "Button\nframes 2\ntap BuyButton\nframes 2\n";
    s += "print prefs " + upgradeName(car, u) + " int\nprint prefs Money int\n";
    s += "set prefs KillCounter int " + std::to_string(counterFrom + i + 1) +
         "\nprint prefs KillCounter int\n";
  }
  return s + "quit\n";
}

// Reads "name":...,"value":N from a print line.
bool printed(const std::string& line, std::string& name, int& value) {
  const size_t n = line.find("\"name\":\"");
  const size_t v = line.find("\"value\":");
  if (n == std::string::npos || v == std::string::npos) return false;
  const size_t start = n + 8;
  name = line.substr(start, line.find('"', start) - start);
  value = std::stoi(line.substr(v + 8));
  return true;
}

// The game under drill: this build's, or another one named by DG_DRILL_EXE (to measure an older
// build against the same drill).
std::string gameExe() {
  const char* other = std::getenv("DG_DRILL_EXE");
  return other && *other ? other : DG_EXE;
}

struct Launched {
  pid_t pid = 0;
  int out = -1;  // the game's stdout
};

// Starts the game headless in the garage on store with the script; extraEnv is added to this
// process's environment.
Launched launchGame(const std::string& store, const std::string& scriptPath,
                    const std::vector<std::string>& extraEnv = {}) {
  Launched l;
  int out[2];
  if (::pipe(out) != 0) return l;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string exe = gameExe();
  const char* argv[] = {exe.c_str(), "--headless",  "--scene",  "1",
                        "--prefs",   store.c_str(), "--script", scriptPath.c_str(),
                        "--seconds", "60",          nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
  for (const std::string& e : extraEnv) env.push_back(e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&l.pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data()) !=
      0)
    l.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  l.out = out[0];
  return l;
}

// Reads the game's prints to the end: the last value printed under each name.
std::map<std::string, int> readPrints(int fd) {
  std::map<std::string, int> acked;
  std::string pending;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) {
    pending.append(buf, static_cast<size_t>(n));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string name;
      int value = 0;
      if (printed(pending.substr(0, nl), name, value)) acked[name] = value;
      pending.erase(0, nl + 1);
    }
  }
  ::close(fd);
  return acked;
}

// Two games on one store, each buying again and again at the same time. Every purchase reads
// the money it spends under the store's write lock, so the money spent is exactly the price of
// every level bought, and every level a game saw bought is stored.
TEST(TwoGames, PurchasesOnOneStoreSpendExactlyThePricesOfTheLevelsBought) {
  struct Case {
    const char* what;
    int upgradeA, upgradeB;
  } cases[] = {
      {"different upgrades", 0, 1},
      {"the same upgrade", 2, 2},
  };
  const fs::path dir = fs::temp_directory_path() / ("dg-two-" + std::to_string(::getpid()));
  constexpr int kRounds = 5, kPurchases = 30;
  int inconsistent = 0;
  for (const Case& c : cases) {
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      fs::remove_all(dir);
      fs::create_directories(dir);
      const std::string store = (dir / "prefs.db").string();
      ASSERT_EQ(Prefs::open(store), dg::PrefsOpenResult::Opened);
      Prefs::set(StoreKeys::Money, kStartMoney);
      Prefs::close();
      std::vector<Launched> games;
      for (int u : {c.upgradeA, c.upgradeB}) {
        std::string s = "frames 5\ntap MenuLeftButton\ntap MenuLeftButton\nframes 40\n";
        for (int i = 0; i < kPurchases; ++i)
          s += "tap Upgrade" + std::to_string(u) + "Button\nframes 1\ntap BuyButton\nframes 1\n" +
               "print prefs " + upgradeName(0, u) + " int\n";
        const fs::path file = dir / ("session-" + std::to_string(games.size()) + ".txt");
        std::ofstream(file) << s + "quit\n";
        games.push_back(launchGame(store, file.string()));
        ASSERT_NE(games.back().pid, 0);
      }
      std::vector<std::map<std::string, int>> acked;
      for (Launched& g : games) {
        acked.push_back(readPrints(g.out));
        int status = 0;
        ::waitpid(g.pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game failed";
      }
      const Progress after = readStore(store);
      int64_t spent = 0;
      for (const auto& [key, level] : after.levels) spent += spentOn(level);
      bool ok = static_cast<int64_t>(kStartMoney) - after.money == spent;
      for (size_t g = 0; g < games.size(); ++g)
        for (const auto& [key, level] : acked[g]) ok = ok && after.levels.at(key) >= level;
      if (!ok) ++inconsistent;
      EXPECT_EQ(static_cast<int64_t>(kStartMoney) - after.money, spent)
          << "money paid and levels bought disagree";
      for (size_t g = 0; g < games.size(); ++g)
        for (const auto& [key, level] : acked[g])
          EXPECT_GE(after.levels.at(key), level) << key << ": a level bought is lost";
      EXPECT_GT(after.levels.at(upgradeName(0, c.upgradeA)), 1) << "the drill bought upgrades";
    }
  }
  std::printf("two games on one store: %d of %d rounds inconsistent\n", inconsistent,
              static_cast<int>(std::size(cases)) * kRounds);
  fs::remove_all(dir);
}

TEST(KillDrill, EveryAcknowledgedWriteSurvivesSigkillAndMoneyMatchesLevels) {
  const fs::path dir = fs::temp_directory_path() / ("dg-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = (dir / "prefs.db").string();
  ASSERT_EQ(Prefs::open(store), dg::PrefsOpenResult::Opened);
  Prefs::set(StoreKeys::Money, kStartMoney);
  Prefs::close();

  std::mt19937 rng(20261223);
  Progress before = readStore(store);
  int kills = 0;
  for (int launch = 0; launch < 36; ++launch) {
    const fs::path file = dir / "session.txt";
    std::ofstream(file) << script(8, before.counter, rng);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string exe = gameExe();
    const std::string scriptPath = file.string();
    const char* argv[] = {exe.c_str(), "--headless",  "--scene",  "1",
                          "--prefs",   store.c_str(), "--script", scriptPath.c_str(),
                          "--seconds", "60",          nullptr};
    // Every other launch dies by itself right after a random fsync, that is between two
    // commits; the others are killed from here at a random moment.
    const bool atSync = launch % 2 == 1;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) env.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0");
    if (atSync) {
      env.push_back(std::string("LD_PRELOAD=") + DG_KILL_AT_SYNC_LIB);
      env.push_back("DG_KILL_AT_SYNC=" + std::to_string(1 + rng() % 36));
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), envp.data()),
        0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    // Kill after a random number of printed lines (0: during start-up), a random spin later.
    const int killAfter = atSync ? std::numeric_limits<int>::max() : static_cast<int>(rng() % 24);
    const int spin = static_cast<int>(rng() % 200000);
    std::map<std::string, int> acked;
    std::string pending;
    int lines = 0;
    bool killed = false;
    char buf[4096];
    while (true) {
      if (lines >= killAfter && !killed) {
        volatile unsigned sink = 0;
        for (int i = 0; i < spin; ++i) sink = sink + static_cast<unsigned>(i);
        ::kill(pid, SIGKILL);
        killed = true;
        break;
      }
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, static_cast<size_t>(n));
      for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::string name;
        int value = 0;
        if (printed(pending.substr(0, nl), name, value)) acked[name] = value;
        pending.erase(0, nl + 1);
        ++lines;
      }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++kills;

    const Progress after = readStore(store);
    int64_t spent = 0;
    for (const auto& [key, level] : after.levels) {
      EXPECT_GE(level, before.levels.at(key)) << key << ": a level went back";
      if (acked.count(key)) {
        EXPECT_GE(level, acked[key]) << key << ": an acknowledged level is lost";
      }
      spent += spentOn(level);
    }
    EXPECT_EQ(static_cast<int64_t>(kStartMoney) - after.money, spent)
        << "launch " << launch << ": money paid and levels bought disagree";
    if (acked.count("Money")) {
      EXPECT_LE(after.money, acked["Money"]);
    }
    if (acked.count("KillCounter")) {
      EXPECT_GE(after.counter, acked["KillCounter"]);
    }
    if (testing::Test::HasFailure()) break;
    before = after;
  }
  EXPECT_GE(kills, 24) << "most launches were killed mid-run";
  int bought = 0;
  for (const auto& [key, level] : before.levels) bought += level - 1;
  EXPECT_GT(bought, 20) << "the drill bought upgrades";
  fs::remove_all(dir);
}

}  // namespace
