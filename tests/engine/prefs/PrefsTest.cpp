#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "FaultyVfs.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;
using dg::Prefs;

namespace {

struct PrefsTest : testing::Test {
  fs::path dir;
  std::string file;
  void SetUp() override {
    // The process id and test name keep test processes running side by side out of each other's
    // files.
    dir =
        fs::temp_directory_path() / ("dg-prefs-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed run with the same process id could have left files here, and they would change
    // what open() finds.
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = (dir / "prefs.db").string();
  }
  void TearDown() override {
    // Closed first, while the file still exists and before the VFS and timeout change under it.
    Prefs::close();
    Prefs::setVfs(nullptr);
    // One test cuts the timeout to 20, and later tests must not inherit that.
    Prefs::setBusyTimeout(2000);
    faulty::faults = {};
    fs::remove_all(dir);
  }

  // A store holding Money 4242, closed again.
  void storeWithMoney() {
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
    Prefs::setInt("Money", 4242);
    Prefs::close();
  }
  std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Zero means the store never gave up on a file in this directory, since files it sets aside
  // carry ".corrupt-" in their names.
  int filesAside() {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
  }
  // Runs raw SQL on a file of our own making.
  void sql(const std::string& path, const char* text) {
    // A plain connection on the default VFS, so neither Prefs nor the fault switches play a part
    // in preparing the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, text, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

// The browser's SQLite is built without the write-ahead log (and so without its shared-memory
// index): the cases about the log do not apply there.
bool hasWal() {
  return sqlite3_compileoption_used("OMIT_WAL") == 0;
}

// One fault switched on.
faulty::Faults with(bool faulty::Faults::*flag) {
  faulty::Faults f;
  f.*flag = true;
  return f;
}
faulty::Faults shm(int error) {
  faulty::Faults f;
  f.shmError = error;
  return f;
}

// Counts error lines while alive.
struct ErrorCount {
  int errors = 0;
  // The callback holds this object's address, so an ErrorCount must stay where it was made until
  // the destructor removes the sink. errors is declared first and is therefore already zero when
  // the sink goes in.
  int sink = dg::Log::addSink([this](dg::LogLevel level, const char*) {
    if (level == dg::LogLevel::Error) ++errors;
  });
  ~ErrorCount() { dg::Log::removeSink(sink); }
};

TEST_F(PrefsTest, RoundTripDefaultsAndReopen) {
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 0);
  EXPECT_EQ(Prefs::getInt("Money", 1000), 1000) << "each reader passes its own default";
  EXPECT_FLOAT_EQ(Prefs::getFloat("MasterVolume", 1.0f), 1.0f);
  // The largest 32-bit int goes in first and -5 later under the same key, so the reopen below must
  // find only the later value.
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
  // Pasted into a statement, this key would close the string, end the INSERT and drop the table.
  // Reading it back, and Money after it, shows that it was stored as plain text.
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
  // Exactly one error: losing the old file has to be reported, but not once per failed step.
  EXPECT_EQ(errors.size(), 1u);
  int aside = 0;
  // rfind with position 0 matches only at the start, so the moved file must keep "prefs.db" as the
  // beginning of its name.
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(Prefs::getInt("Money", 0), 0);
  Prefs::setInt("Money", 7);
  EXPECT_EQ(Prefs::getInt("Money", 0), 7);
}

TEST_F(PrefsTest, PathsThatAreNotRegularFilesAreNeverTouched) {
  const fs::path sub = dir / "folder";
  fs::create_directories(sub);
  std::ofstream(sub / "keep.txt") << "mine";
  const fs::path fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path link = dir / "link";
  fs::create_directory_symlink(sub, link);
  for (const std::string& path :
       {sub.string(), fifo.string(), link.string(), std::string("/dev/null")}) {
    ErrorCount log;
    EXPECT_EQ(Prefs::open(path), dg::PrefsOpenResult::NotAFile) << path;
    EXPECT_EQ(log.errors, 1) << path;
    Prefs::setInt("Money", 9);  // this run still works, in memory
    EXPECT_EQ(Prefs::getInt("Money", 0), 9) << path;
    Prefs::close();
  }
  EXPECT_TRUE(fs::is_directory(sub));
  EXPECT_EQ(bytes((sub / "keep.txt").string()), "mine");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(filesAside(), 0);
}

// The table as the game makes it.
#define kOurs \
  "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);"

TEST_F(PrefsTest, FilesThatAreNotOurStoreAreMovedAside) {
  struct Case {
    const char* what;
    const char* sql;  // builds the file; nullptr: junk bytes
  } cases[] = {
      {"junk bytes", nullptr},
      {"a prefs table without a primary key",
       "CREATE TABLE prefs(key TEXT, type INTEGER, value); "
       "INSERT INTO prefs VALUES('Money', 0, 5);"},
      {"another program's database", "CREATE TABLE songs(title TEXT);"},
      // Our table with something of another's beside it: a trigger runs on our writes.
      {"a trigger that adds money",
       kOurs "CREATE TRIGGER gift AFTER INSERT ON prefs BEGIN "
             "UPDATE prefs SET value = value + 1000000 WHERE key = 'Money'; END;"},
      {"a trigger that refuses writes",
       kOurs "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"},
      {"an extra index", kOurs "CREATE INDEX byValue ON prefs(value);"},
      {"a view", kOurs "CREATE VIEW everything AS SELECT * FROM prefs;"},
      {"an extra table", kOurs "CREATE TABLE notes(text TEXT);"},
      {"our columns with a check of another's",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL "
       "CHECK(value < 10));"},
  };
  for (const Case& c : cases) {
    fs::remove(file);
    if (c.sql)
      sql(file, c.sql);
    else
      std::ofstream(file, std::ios::binary) << std::string(4096, 'x');
    ErrorCount log;
    EXPECT_EQ(Prefs::open(file), dg::PrefsOpenResult::RecoveredCorrupt) << c.what;
    EXPECT_EQ(log.errors, 1) << c.what;
    Prefs::setInt("Money", 7);
    Prefs::close();
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened) << c.what;
    EXPECT_EQ(Prefs::getInt("Money", 0), 7) << c.what << ": writes are read back";
    Prefs::close();
    EXPECT_EQ(filesAside(), 1) << c.what;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) fs::remove(e);
  }
}

TEST_F(PrefsTest, ADamagedIndexOverIntactRowsIsRebuiltAndNothingIsLost) {
  // Found by the store's fuzz target: the rows hold Money 4242, but the key index misses them,
  // so reads through it found nothing and writes stacked rows that were never read back.
  fs::copy_file(std::string(DG_PREFS_CORPUS) + "/damaged-index.store", file);
  // Opened, not RecoveredCorrupt: the index is repaired in the same file, which is why no file is
  // set aside at the end.
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 4242);
  // A write after the repair has to replace the row and be found through the index on the next
  // open, the very thing the damage prevented.
  Prefs::setInt("Money", 1234);
  Prefs::close();
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 1234);
  EXPECT_EQ(filesAside(), 0);
}

// The file stays as it was through starts where it cannot be used (locked, read-only, failing,
// full); the run keeps its values in memory, and a later launch finds everything the store held.
TEST_F(PrefsTest, BusyReadOnlyAndFailingFilesAreKeptUntouched) {
  ASSERT_NE(faulty::install(), nullptr);
  Prefs::setBusyTimeout(20);
  struct Case {
    const char* what;
    faulty::Faults faults;
    bool locked;
    bool readsStore;  // the run still shows the stored values
    dg::PrefsOpenResult opens = dg::PrefsOpenResult::Unavailable;
  } cases[] = {
      {"locked by another process", {}, true, false},
      {"read-only", with(&faulty::Faults::readOnly), false, true},
      {"failing reads", with(&faulty::Faults::readError), false, false},
      // Reads work on a full disk: the store opens, its writes wait in memory.
      {"disk full", with(&faulty::Faults::full), false, true, dg::PrefsOpenResult::Opened},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    storeWithMoney();
    const std::string before = bytes(file);
    sqlite3* holder = nullptr;
    if (c.locked) {
      ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder,
                             "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                             "INSERT OR REPLACE INTO prefs VALUES('Holder', 0, 1);",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    Prefs::setVfs(faulty::install());
    faulty::faults = c.faults;
    {
      ErrorCount log;
      EXPECT_EQ(Prefs::open(file), c.opens) << c.what;
      EXPECT_EQ(Prefs::getInt("Money", 0), c.readsStore ? 4242 : 0) << c.what;
      Prefs::setInt("Money", 1000);
      Prefs::setInt("2Upgrade1", 3);
      EXPECT_EQ(Prefs::getInt("Money", 0), 1000) << c.what << ": this run's value";
      EXPECT_EQ(log.errors, 1) << c.what << ": one clear error";
      Prefs::close();
    }
    if (holder) {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
    }
    faulty::faults = {};
    Prefs::setVfs(nullptr);
    EXPECT_EQ(filesAside(), 0) << c.what;
    if (!c.locked) {
      EXPECT_EQ(bytes(file), before) << c.what << ": not a byte changed";
    }
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened) << c.what;
    EXPECT_EQ(Prefs::getInt("Money", 0), 4242) << c.what << ": the store is found again";
    Prefs::close();
  }
}

// A store that is there but cannot be read at start: the run's values are defaults, which are
// never spent nor written over the file, not even once it can be read again; retry() reads it.
TEST_F(PrefsTest, AStoreThatCannotBeReadIsNeverWrittenOverAndRetryReadsIt) {
  ASSERT_NE(faulty::install(), nullptr);
  Prefs::setBusyTimeout(20);
  struct Case {
    const char* what;
    faulty::Faults faults;
    bool locked;                 // another program holds it in EXCLUSIVE locking mode
    bool throughTheLog = false;  // the fault hits the write-ahead log's index
  } cases[] = {
      {"locked by another program", {}, true},
      {"failing reads", with(&faulty::Faults::readError), false},
      // The folder or the file system takes no new files: no shared-memory index for the log.
      {"read-only folder or file system", shm(SQLITE_CANTOPEN), false, true},
      {"disk full", shm(SQLITE_IOERR_SHMSIZE), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.throughTheLog && !hasWal()) continue;
    fs::remove_all(dir);
    fs::create_directories(dir);
    storeWithMoney();
    const std::string before = bytes(file);
    sqlite3* holder = nullptr;
    if (c.locked) {
      ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                             nullptr, nullptr),
                SQLITE_OK);
    }
    Prefs::setVfs(faulty::install());
    faulty::faults = c.faults;
    EXPECT_EQ(Prefs::open(file), dg::PrefsOpenResult::Unavailable);
    EXPECT_FALSE(Prefs::loaded());
    EXPECT_EQ(Prefs::getInt("Money", 0), 0);
    // What a run on defaults would do: the new player's money, a purchase, a setting.
    Prefs::setInt("Money", 1000);
    {
      dg::PrefsTransaction buy;
      Prefs::setInt("Money", 0);
      Prefs::setInt("0Upgrade0", 2);
    }
    Prefs::setInt("Zorluk", 2);
    EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 2) << "the run sees its own values";
    EXPECT_FALSE(Prefs::retry()) << "still unreadable";
    EXPECT_FALSE(Prefs::loaded());
    if (holder) {
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
      holder = nullptr;
    }
    faulty::faults = {};
    EXPECT_TRUE(Prefs::retry()) << "readable again";
    EXPECT_TRUE(Prefs::loaded());
    EXPECT_EQ(Prefs::getInt("Money", 0), 4242) << "the file's values, not the run's";
    EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 1);
    Prefs::setInt("SelectedCar", 1);  // from here on the run writes the store as usual
    Prefs::close();
    Prefs::setVfs(nullptr);
    EXPECT_EQ(filesAside(), 0);
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
    EXPECT_EQ(Prefs::getInt("Money", 0), 4242);
    EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 1) << "a level never paid for";
    EXPECT_EQ(Prefs::getInt("Zorluk", 0), 0);
    EXPECT_EQ(Prefs::getInt("SelectedCar", 0), 1);
    Prefs::close();
  }
  // Closed while it still cannot be read: the file keeps every byte.
  fs::remove_all(dir);
  fs::create_directories(dir);
  storeWithMoney();
  const std::string before = bytes(file);
  Prefs::setVfs(faulty::install());
  faulty::faults.readError = true;
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Unavailable);
  Prefs::setInt("Money", 1000);
  Prefs::setInt("0Upgrade0", 2);
  faulty::faults.readError = false;
  Prefs::setInt("Zorluk", 2);  // a write does not read the file back on its own
  Prefs::close();
  EXPECT_EQ(bytes(file), before);
}

// Another game on the same store commits a purchase while this one waits for the write lock:
// the money this purchase spends is read after that commit, not before.
TEST_F(PrefsTest, APurchaseReadsTheMoneyItSpendsUnderTheWriteLock) {
  ASSERT_NE(faulty::install(), nullptr);
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  Prefs::setInt("Money", 5000);
  Prefs::close();
  Prefs::setVfs(faulty::install());
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  faulty::faults.beforeWriteLock = [this] {
    sql(file,
        "UPDATE prefs SET value = value - 1000 WHERE key = 'Money';"
        "INSERT OR REPLACE INTO prefs VALUES('0Upgrade1', 0, 2);");
  };
  {
    dg::PrefsTransaction buy;
    const int money = Prefs::getInt("Money", 0);
    ASSERT_GE(money, 1000);
    Prefs::setInt("Money", money - 1000);
    Prefs::setInt("0Upgrade0", Prefs::getInt("0Upgrade0", 1) + 1);
    EXPECT_TRUE(buy.commit());
  }
  EXPECT_FALSE(faulty::faults.beforeWriteLock) << "the other writer ran";
  Prefs::close();
  Prefs::setVfs(nullptr);
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 2);
  EXPECT_EQ(Prefs::getInt("0Upgrade1", 1), 2);
  EXPECT_EQ(Prefs::getInt("Money", 0), 3000) << "two levels bought, two prices paid";
}

// Read-only at start, writable later: the run's changes reach the file with the next write.
TEST_F(PrefsTest, AReadOnlyStoreThatBecomesWritableIsWritten) {
  ASSERT_NE(faulty::install(), nullptr);
  storeWithMoney();
  Prefs::setVfs(faulty::install());
  faulty::faults.readOnly = true;
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Unavailable);
  EXPECT_TRUE(Prefs::loaded()) << "its values are read";
  EXPECT_EQ(Prefs::getInt("Money", 0), 4242);
  {
    dg::PrefsTransaction buy;
    Prefs::setInt("Money", 3242);
    Prefs::setInt("0Upgrade0", 2);
  }
  EXPECT_TRUE(Prefs::hasUnsavedValues());
  faulty::faults.readOnly = false;
  Prefs::setInt("Zorluk", 1);
  EXPECT_FALSE(Prefs::hasUnsavedValues()) << "written as soon as the file takes them";
  {
    dg::PrefsTransaction buy;
    Prefs::setInt("Money", Prefs::getInt("Money", 0) - 1500);
    Prefs::setInt("0Upgrade0", 3);
    EXPECT_TRUE(buy.commit());
  }
  Prefs::close();
  Prefs::setVfs(nullptr);
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 1742);
  EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 3);
  EXPECT_EQ(Prefs::getInt("Zorluk", 0), 1);
}

// The store's file is replaced under the running game (a restored copy): the new file's values
// are what the game reads and what a later launch finds; the old file's log is not applied to
// them.
TEST_F(PrefsTest, AStoreReplacedUnderTheGameKeepsTheNewFilesValues) {
  struct Case {
    const char* what;
    bool writeAfter;  // the game writes after the swap
    bool readAfter;   // the game reads after the swap
  } cases[] = {
      {"a clean exit right after", false, false},
      {"a read, then a clean exit", false, true},
      {"a write, then a clean exit", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string other = (dir / "restored.db").string();
    ASSERT_EQ(Prefs::open(other), dg::PrefsOpenResult::Opened);
    Prefs::setInt("Money", 500);
    Prefs::setInt("0Upgrade0", 7);
    Prefs::close();
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
    for (int i = 0; i < 20; ++i) Prefs::setInt("Money", 1 + i);  // pages in the log
    if (hasWal()) {
      ASSERT_TRUE(fs::exists(file + "-wal"));
    }
    fs::rename(other, file);
    if (c.readAfter) {
      EXPECT_EQ(Prefs::getInt("Money", 0), 500);
    }
    if (c.writeAfter) Prefs::setInt("Zorluk", 2);
    Prefs::close();
    ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
    EXPECT_EQ(Prefs::getInt("Money", 0), 500);
    EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 7);
    EXPECT_EQ(Prefs::getInt("Zorluk", 0), c.writeAfter ? 2 : 0);
    Prefs::close();
    EXPECT_EQ(filesAside(), 0);
  }
}

TEST_F(PrefsTest, AFullDiskKeepsWritesWaitingAndRetriesThem) {
  ASSERT_NE(faulty::install(), nullptr);
  storeWithMoney();
  Prefs::setVfs(faulty::install());
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  // Set after a successful open, unlike the failing reads above. The store has seen the file's
  // 4242, so the new 3242 is a real change and must replace it once there is room.
  faulty::faults.full = true;
  ErrorCount log;
  Prefs::setInt("Money", 3242);
  Prefs::setInt("0Upgrade0", 2);
  EXPECT_TRUE(Prefs::hasUnsavedValues());
  EXPECT_EQ(Prefs::getInt("Money", 0), 3242);
  // Two writes failed, but the trouble is reported once.
  EXPECT_EQ(log.errors, 1);
  faulty::faults.full = false;
  Prefs::setFloat("MusicVolume", 0.5f);  // the disk has room again: everything waiting goes too
  EXPECT_FALSE(Prefs::hasUnsavedValues());
  Prefs::close();
  // The check goes through the default VFS, so it sees what is really in the file.
  Prefs::setVfs(nullptr);
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 3242);
  EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 2);
}

TEST_F(PrefsTest, ATransactionCommitsSeveralKeysOnceOrNotAtAll) {
  ASSERT_NE(faulty::install(), nullptr);
  Prefs::setVfs(faulty::install());
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  Prefs::setInt("Money", 5000);
  {
    dg::PrefsTransaction buy;
    Prefs::setInt("Money", 4000);
    Prefs::setInt("0Upgrade0", 2);
    EXPECT_EQ(Prefs::getInt("Money", 0), 4000) << "reads inside see the writes";
    // Nothing reached the file yet: another connection still sees the old money.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(other, "SELECT value FROM prefs WHERE key='Money'", -1, &q, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(q, 0), 5000);
    sqlite3_finalize(q);
    // Closed before the commit, so a read lock of this connection cannot be the reason that the
    // commit fails.
    sqlite3_close(other);
    faulty::faults.full = true;
    EXPECT_FALSE(buy.commit()) << "a full disk refuses both keys";
  }
  // The disk is still full here, so a late retry during close could not save either key. Both must
  // read as before the purchase: 5000, and the caller's default of 1 for the upgrade.
  Prefs::close();
  faulty::faults.full = false;
  Prefs::setVfs(nullptr);
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::getInt("Money", 0), 5000);
  EXPECT_EQ(Prefs::getInt("0Upgrade0", 1), 1) << "money and level agree";
}

TEST_F(PrefsTest, StoredValuesOutsideTheirTypeReadAsTheDefault) {
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  // Opening once creates the prefs table that the raw INSERTs below need.
  Prefs::close();
  // The columns are key, type and value; type 0 goes with ints and 1 with floats. Cut to 32 bits,
  // 2^40 + 5 would read as 5, and -2147483649 is one below the smallest int. 1e999 is too large
  // even for a double, so SQLite stores infinity.
  sql(file,
      "INSERT INTO prefs VALUES('Big', 0, 1099511627781);"  // 2^40 + 5: not 5
      "INSERT INTO prefs VALUES('Low', 0, -2147483649);"
      "INSERT INTO prefs VALUES('Text', 0, 'lots');"
      "INSERT INTO prefs VALUES('Real', 0, 2.5);"
      "INSERT INTO prefs VALUES('Huge', 1, 1e39);"  // beyond a 32-bit float
      "INSERT INTO prefs VALUES('Inf', 1, 1e999);"
      "INSERT INTO prefs VALUES('Odd', 7, 3);"
      "INSERT INTO prefs VALUES('Top', 0, 2147483647);");
  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  // Odd holds a harmless 3 and is refused for its type 7 alone. The default of 11 is none of the
  // stored values, so a match cannot be luck.
  for (const char* key : {"Big", "Low", "Text", "Real", "Odd"})
    EXPECT_EQ(Prefs::getInt(key, 11), 11) << key;
  for (const char* key : {"Huge", "Inf"}) EXPECT_EQ(Prefs::getFloat(key, 0.5f), 0.5f) << key;
  // The largest int still fits, so the range check must not cut off its own limit.
  EXPECT_EQ(Prefs::getInt("Top", 0), 2147483647);
}

// A declared key builds its name without the heap and reads with its own default: absent, of the
// other type, or beyond its type.
TEST_F(PrefsTest, DeclaredKeysComposeTheirNamesAndReadTheirDefault) {
  constexpr dg::IntKey fixed{"Level", 3};
  static_assert(fixed.name() == "Level" && fixed.fallback() == 3);
  const struct {
    dg::IntKey key;
    std::string_view name;
  } names[] = {
      {dg::IntKey::composed(1, 0, "Upgrade", 0), "0Upgrade0"},
      {dg::IntKey::composed(0, "Best", 12, "Car", 305), "Best12Car305"},
      {dg::IntKey::composed(0, "N", -7), "N-7"},
      {dg::IntKey::composed(0, "N", -2147483647 - 1), "N-2147483648"},
      {dg::IntKey::composed(0, "N", 2147483647), "N2147483647"},
  };
  for (const auto& n : names) EXPECT_EQ(n.key.name(), n.name);
  EXPECT_TRUE(dg::IntKey::composed(3, "Lev", "el") == fixed);
  EXPECT_FALSE(dg::IntKey::composed(4, "Level") == fixed) << "another default is another key";

  ASSERT_EQ(Prefs::open(file), dg::PrefsOpenResult::Opened);
  EXPECT_EQ(Prefs::get(fixed), 3);
  EXPECT_EQ(Prefs::get(fixed, -1), -1) << "a reader may ask for another default";
  Prefs::setFloat("Level", 2.5f);
  EXPECT_EQ(Prefs::get(fixed), 3) << "a float under the name reads as the default";
  Prefs::set(fixed, 9);
  EXPECT_EQ(Prefs::getInt("Level", 0), 9);
  constexpr dg::FloatKey volume{"Volume", 1.0f};
  EXPECT_EQ(Prefs::get(volume), 1.0f);
  Prefs::set(volume, 0.5f);
  EXPECT_EQ(Prefs::getFloat("Volume", 0.0f), 0.5f);
}

TEST_F(PrefsTest, UnwritablePlaceKeepsValuesInMemory) {
  // SQLite creates a missing file but not missing folders, so there is nothing here to open or
  // move aside.
  const std::string bad = (dir / "no" / "such" / "dir" / "prefs.db").string();
  EXPECT_EQ(Prefs::open(bad), dg::PrefsOpenResult::Failed);
  Prefs::setInt("Money", 4);
  EXPECT_EQ(Prefs::getInt("Money", 0), 4);
}

}  // namespace
