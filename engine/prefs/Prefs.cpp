#include "engine/prefs/Prefs.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <variant>

#include <SDL.h>

#include "engine/core/Log.h"

namespace dg {
namespace {

enum : int { kTypeInt = 0, kTypeFloat = 1 };

struct State {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  std::string path;
  // Used only when no file could be opened at all, so the run still behaves.
  std::map<std::string, std::variant<int, float>> memory;
  bool memoryOnly = false;
};
State& st() {
  static State s;
  return s;
}

void closeDb() {
  State& s = st();
  if (s.get) sqlite3_finalize(s.get);
  if (s.put) sqlite3_finalize(s.put);
  if (s.db) sqlite3_close(s.db);
  s.get = s.put = nullptr;
  s.db = nullptr;
}

// Opens the file and checks that it is (or can become) our store. Returns an error text, or ""
// when it is usable.
std::string tryOpen(const std::string& path) {
  State& s = st();
  if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string err = s.db ? sqlite3_errmsg(s.db) : "out of memory";
    closeDb();
    return err;
  }
  sqlite3_busy_timeout(s.db, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
      "value NOT NULL);";
  char* msg = nullptr;
  if (sqlite3_exec(s.db, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string err = msg ? msg : "unknown error";
    sqlite3_free(msg);
    closeDb();
    return err;
  }
  if (sqlite3_prepare_v2(s.db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &s.get,
                         nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                         -1, &s.put, nullptr) != SQLITE_OK) {
    std::string err = sqlite3_errmsg(s.db);
    closeDb();
    return err;
  }
  // A read of the whole table finds files that open but are damaged inside.
  sqlite3_stmt* check = nullptr;
  std::string err;
  if (sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
    err = sqlite3_errmsg(s.db);
  } else {
    const int rc = sqlite3_step(check);
    if (rc != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
      err = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                             : sqlite3_errmsg(s.db);
  }
  sqlite3_finalize(check);
  if (!err.empty()) closeDb();
  return err;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

void moveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string aside = path + ".corrupt-" + timestamp();
  fs::rename(path, aside, ec);
  // The write-ahead log and shared memory of a damaged store go with it.
  for (const char* ext : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::exists(path + ext, ignored)) fs::rename(path + ext, aside + ext, ignored);
  }
  if (ec)
    Log::error("could not move the damaged preference file %s aside: %s", path.c_str(),
               ec.message().c_str());
}

bool readRow(const std::string& key, int& type, sqlite3_stmt*& out) {
  State& s = st();
  if (!s.db) return false;
  sqlite3_reset(s.get);
  sqlite3_bind_text(s.get, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.get) != SQLITE_ROW) return false;
  type = sqlite3_column_int(s.get, 0);
  out = s.get;
  return true;
}

void (*gAfterCommit)() = nullptr;

void writeRow(const std::string& key, int type, double value, bool isInt, int intValue) {
  State& s = st();
  if (!s.db) {
    if (isInt)
      s.memory[key] = intValue;
    else
      s.memory[key] = static_cast<float>(value);
    return;
  }
  sqlite3_reset(s.put);
  sqlite3_bind_text(s.put, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s.put, 2, type);
  if (isInt)
    sqlite3_bind_int(s.put, 3, intValue);
  else
    sqlite3_bind_double(s.put, 3, value);
  const bool stored = sqlite3_step(s.put) == SQLITE_DONE;
  if (!stored) Log::error("could not store preference %s: %s", key.c_str(), sqlite3_errmsg(s.db));
  sqlite3_reset(s.put);
  if (stored && gAfterCommit) gAfterCommit();
}

}  // namespace

void Prefs::setAfterCommit(void (*hook)()) {
  gAfterCommit = hook;
}

std::string Prefs::defaultPath() {
  char* base = SDL_GetPrefPath("DriftGate", "DriftGate");
  if (!base) return "driftgate-prefs.db";
  std::string p = std::string(base) + "prefs.db";
  SDL_free(base);
  return p;
}

PrefsOpenResult Prefs::open(const std::string& path) {
  close();
  State& s = st();
  s.path = path;
  s.memory.clear();
  s.memoryOnly = false;
  std::string err = tryOpen(path);
  if (err.empty()) return PrefsOpenResult::Opened;
  Log::error(
      "the preference file %s is not readable (%s); it was moved aside and the game starts from "
      "defaults",
      path.c_str(), err.c_str());
  moveAside(path);
  err = tryOpen(path);
  if (err.empty()) return PrefsOpenResult::RecoveredCorrupt;
  Log::error("cannot create the preference file %s (%s); progress of this run will not be kept",
             path.c_str(), err.c_str());
  s.memoryOnly = true;
  return PrefsOpenResult::Failed;
}

const std::string& Prefs::path() {
  return st().path;
}

void Prefs::close() {
  closeDb();
  st().memory.clear();
}

bool Prefs::isOpen() {
  return st().db != nullptr || st().memoryOnly;
}

int Prefs::getInt(const std::string& key, int def) {
  State& s = st();
  if (!s.db) {
    auto it = s.memory.find(key);
    return it != s.memory.end() && std::holds_alternative<int>(it->second)
               ? std::get<int>(it->second)
               : def;
  }
  int type = -1;
  sqlite3_stmt* row = nullptr;
  if (!readRow(key, type, row) || type != kTypeInt) return def;
  const int v = sqlite3_column_int(row, 1);
  sqlite3_reset(row);
  return v;
}

float Prefs::getFloat(const std::string& key, float def) {
  State& s = st();
  if (!s.db) {
    auto it = s.memory.find(key);
    return it != s.memory.end() && std::holds_alternative<float>(it->second)
               ? std::get<float>(it->second)
               : def;
  }
  int type = -1;
  sqlite3_stmt* row = nullptr;
  if (!readRow(key, type, row) || type != kTypeFloat) return def;
  const float v = static_cast<float>(sqlite3_column_double(row, 1));
  sqlite3_reset(row);
  return v;
}

void Prefs::setInt(const std::string& key, int value) {
  writeRow(key, kTypeInt, 0, true, value);
}

void Prefs::setFloat(const std::string& key, float value) {
  writeRow(key, kTypeFloat, value, false, 0);
}

}  // namespace dg
