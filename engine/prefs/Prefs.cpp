#include "engine/prefs/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <variant>
#include <vector>

#include <SDL.h>

#include "engine/core/Log.h"

namespace dg {
namespace {

enum : int { kTypeInt = 0, kTypeFloat = 1 };
using Value = std::variant<int, float>;

enum class Mode {
  Closed,
  Normal,    // a database connection; writes may still fail and wait in `unsaved`
  Detached,  // the file could not be read: this run lives in memory, writes retry the file
  Refused,   // the path is not a regular file: memory only, never retried
};

struct State {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* putIfAbsent = nullptr;
  std::string path;
  std::string vfs;
  int busyMs = 2000;
  Mode mode = Mode::Closed;
  // Written in this run but not in the file yet; reads see them first.
  std::map<std::string, Value> unsaved;
  // Written inside the open transaction; reads see them before everything else.
  std::map<std::string, Value> staged;
  int depth = 0;
  bool outage = false;  // an error about the file not taking writes has been logged
  std::set<std::string> warned;
};
State& st() {
  static State s;
  return s;
}

void closeDb() {
  State& s = st();
  for (sqlite3_stmt** stmt : {&s.get, &s.put, &s.putIfAbsent}) {
    if (*stmt) sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (s.db) sqlite3_close(s.db);
  s.db = nullptr;
}

bool damagedCode(int rc) {
  return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

struct OpenOutcome {
  bool ok = false;
  bool damaged = false;   // not a store, or a store that is broken inside: move it aside
  bool readOnly = false;  // readable, but the file takes no writes
  std::string why;
};

// Runs one statement; on failure fills the outcome from the connection's error.
bool exec(const char* sql, OpenOutcome& out) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(st().db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  out.why = msg ? msg : sqlite3_errstr(rc);
  out.damaged = damagedCode(sqlite3_extended_errcode(st().db));
  sqlite3_free(msg);
  return false;
}

// Our table, exactly: a file with other tables, or a `prefs` table of another shape (no primary
// key: rows would be appended and never read back), is not our store.
bool schemaIsOurs(OpenOutcome& out) {
  State& s = st();
  sqlite3_stmt* q = nullptr;
  std::vector<std::string> tables;
  int rc = sqlite3_prepare_v2(
      s.db,
      "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%'",
      -1, &q, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(q)) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    out.why = sqlite3_errmsg(s.db);
    out.damaged = damagedCode(sqlite3_extended_errcode(s.db));
    return false;
  }
  if (tables.empty()) {
    if (sqlite3_db_readonly(s.db, "main") == 1) {
      out.why = "the file is read-only";
      out.readOnly = true;
      return false;
    }
    return exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL);",
        out);
  }
  if (tables.size() != 1 || tables[0] != "prefs") {
    out.why = "the database holds tables that are not the preference store";
    out.damaged = true;
    return false;
  }
  struct Column {
    const char* name;
    int pk;
  };
  const Column expected[] = {{"key", 1}, {"type", 0}, {"value", 0}};
  size_t n = 0;
  bool same = true;
  if (sqlite3_prepare_v2(s.db, "PRAGMA table_info(prefs)", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      if (n >= 3 || !name || expected[n].name != std::string(name) ||
          sqlite3_column_int(q, 5) != expected[n].pk)
        same = false;
      ++n;
    }
  }
  sqlite3_finalize(q);
  if (!same || n != 3) {
    out.why = "its prefs table is not the preference store's";
    out.damaged = true;
    return false;
  }
  return true;
}

// "ok", or the first problem PRAGMA integrity_check names; empty (and out filled) when the check
// itself could not run.
std::string integrity(OpenOutcome& out) {
  sqlite3_stmt* q = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(st().db, "PRAGMA integrity_check(1)", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    text = t ? t : "damaged";
  } else {
    out.why = sqlite3_errmsg(st().db);
    out.damaged = damagedCode(sqlite3_extended_errcode(st().db));
  }
  sqlite3_finalize(q);
  return text;
}

// Opens the file and checks that it is (or can become) our store. busyMs: how long to wait for
// another process's lock.
OpenOutcome tryOpen(const std::string& path, int busyMs) {
  State& s = st();
  OpenOutcome out;
  const int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 s.vfs.empty() ? nullptr : s.vfs.c_str());
  if (rc != SQLITE_OK) {
    out.why = s.db ? sqlite3_errmsg(s.db) : "out of memory";
    out.damaged = s.db && damagedCode(sqlite3_extended_errcode(s.db));
    closeDb();
    return out;
  }
  sqlite3_extended_result_codes(s.db, 1);
  sqlite3_busy_timeout(s.db, busyMs);
  bool ok = exec("PRAGMA journal_mode=WAL;", out) && exec("PRAGMA synchronous=FULL;", out) &&
            schemaIsOurs(out);
  if (ok) {
    // Every page and every index is read: a file can open and still be damaged inside. A broken
    // index over intact rows (reads through it miss keys that are there) is rebuilt from the
    // rows, so nothing stored is lost; anything worse is a damaged file.
    std::string check = integrity(out);
    if (!check.empty() && check != "ok" && sqlite3_db_readonly(s.db, "main") != 1) {
      OpenOutcome reindex;
      if (exec("REINDEX;", reindex)) {
        const std::string again = integrity(out);
        if (again == "ok")
          Log::warning("preference store %s: a damaged index was rebuilt from its rows (%s)",
                       path.c_str(), check.c_str());
        check = again;
      }
    }
    if (check.empty()) {
      ok = false;
    } else if (check != "ok") {
      ok = false;
      out.why = check;
      out.damaged = true;
    }
  }
  if (ok &&
      (sqlite3_prepare_v2(s.db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &s.get,
                          nullptr) != SQLITE_OK ||
       sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                          -1, &s.put, nullptr) != SQLITE_OK ||
       sqlite3_prepare_v2(s.db, "INSERT OR IGNORE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)",
                          -1, &s.putIfAbsent, nullptr) != SQLITE_OK)) {
    ok = false;
    out.why = sqlite3_errmsg(s.db);
  }
  if (ok && sqlite3_db_readonly(s.db, "main") == 1) {
    out.why = "the file is read-only";
    out.readOnly = true;
  }
  out.ok = ok;
  if (!ok && !out.readOnly) closeDb();
  if (!ok && out.readOnly) {
    // Nothing to read in an empty read-only file: no connection kept.
    closeDb();
  }
  return out;
}

std::string timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

bool moveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string aside = path + ".corrupt-" + timestamp();
  fs::rename(path, aside, ec);
  if (ec) {
    Log::error("could not move the damaged preference file %s aside: %s", path.c_str(),
               ec.message().c_str());
    return false;
  }
  // The write-ahead log and shared memory of a damaged store go with it.
  for (const char* ext : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (fs::is_regular_file(path + ext, ignored)) fs::rename(path + ext, aside + ext, ignored);
  }
  return true;
}

void (*gAfterCommit)() = nullptr;

void bindValue(sqlite3_stmt* stmt, const std::string& key, const Value& v) {
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (const int* i = std::get_if<int>(&v)) {
    sqlite3_bind_int(stmt, 2, kTypeInt);
    sqlite3_bind_int(stmt, 3, *i);
  } else {
    sqlite3_bind_int(stmt, 2, kTypeFloat);
    sqlite3_bind_double(stmt, 3, static_cast<double>(std::get<float>(v)));
  }
}

// Writes every waiting value in one transaction. The one place where the store reaches the
// disk: a platform that must sync its file system after a commit does it here.
bool writeWaiting(sqlite3_stmt* stmt, std::string& why) {
  State& s = st();
  char* msg = nullptr;
  if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) != SQLITE_OK) {
    why = msg ? msg : sqlite3_errmsg(s.db);
    sqlite3_free(msg);
    return false;
  }
  for (const auto& [key, value] : s.unsaved) {
    bindValue(stmt, key, value);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
      why = sqlite3_errmsg(s.db);
      sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
    why = msg ? msg : sqlite3_errmsg(s.db);
    sqlite3_free(msg);
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  s.unsaved.clear();
  if (gAfterCommit) gAfterCommit();
  return true;
}

// After a run that could not read the file, the file comes back: what it holds wins over this
// run's values (they were made from defaults), and keys it lacks are added.
bool reattach(std::string& why) {
  State& s = st();
  // No waiting on a lock here: this runs on a player's tap, and the next write tries again.
  const OpenOutcome o = tryOpen(s.path, 0);
  if (!o.ok || o.readOnly) {
    closeDb();
    why = o.why;
    return false;
  }
  if (!writeWaiting(s.putIfAbsent, why)) {
    closeDb();
    return false;
  }
  s.mode = Mode::Normal;
  sqlite3_busy_timeout(s.db, s.busyMs);
  Log::info("the preference file %s can be used again; values it holds are kept", s.path.c_str());
  return true;
}

bool flush() {
  State& s = st();
  for (auto& [key, value] : s.staged) s.unsaved[key] = value;
  s.staged.clear();
  if (s.unsaved.empty()) return true;
  std::string why;
  bool ok = false;
  switch (s.mode) {
    case Mode::Normal:
      // While the file refuses writes, a retry does not wait on a lock: it runs on a tap.
      if (s.db) sqlite3_busy_timeout(s.db, s.outage ? 0 : s.busyMs);
      ok = s.db && writeWaiting(s.put, why);
      if (s.db && s.outage) sqlite3_busy_timeout(s.db, s.busyMs);
      break;
    case Mode::Detached:
      ok = reattach(why);
      break;
    case Mode::Closed:
    case Mode::Refused:
      return false;
  }
  if (ok && s.outage) {
    s.outage = false;
    if (s.mode == Mode::Normal)
      Log::info("the preference file %s takes writes again; nothing was lost", s.path.c_str());
  }
  if (!ok && !s.outage && s.mode == Mode::Normal) {
    s.outage = true;
    Log::error(
        "could not write the preference file %s (%s); this run's values are kept in memory and "
        "written with the next change",
        s.path.c_str(), why.c_str());
  }
  return ok;
}

void write(const std::string& key, Value v) {
  State& s = st();
  s.staged[key] = v;
  if (s.depth == 0) (void)flush();
}

const Value* waiting(const std::string& key) {
  State& s = st();
  if (auto it = s.staged.find(key); it != s.staged.end()) return &it->second;
  if (auto it = s.unsaved.find(key); it != s.unsaved.end()) return &it->second;
  return nullptr;
}

void warnOnce(const std::string& key, const char* what) {
  if (st().warned.insert(key).second)
    Log::warning("preference %s holds %s; the default is used instead", key.c_str(), what);
}

// The stored row of key, checked against the type asked for: true with the statement on its
// row (the caller reads column 1 and resets).
bool storedRow(const std::string& key, int wantType) {
  State& s = st();
  if (!s.db || !s.get) return false;
  sqlite3_reset(s.get);
  sqlite3_bind_text(s.get, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s.get) != SQLITE_ROW) {
    sqlite3_reset(s.get);
    return false;
  }
  if (sqlite3_column_int64(s.get, 0) != wantType) {
    sqlite3_reset(s.get);
    return false;
  }
  return true;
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

bool Prefs::isNonRegularPath(const std::string& path) {
  struct stat info {};
  // stat follows links: a link to a regular file is fine, a link to a device is not.
  if (::stat(path.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode);
}

PrefsOpenResult Prefs::open(const std::string& path) {
  close();
  State& s = st();
  s.path = path;
  if (isNonRegularPath(path)) {
    Log::error(
        "the preference path %s is not a regular file; it is left alone and progress of this run "
        "will not be kept",
        path.c_str());
    s.mode = Mode::Refused;
    return PrefsOpenResult::NotAFile;
  }
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  OpenOutcome o = tryOpen(path, s.busyMs);
  if (o.ok && !o.readOnly) {
    s.mode = Mode::Normal;
    return PrefsOpenResult::Opened;
  }
  if (o.ok && o.readOnly) {
    // Readable: this run shows the stored values and keeps its changes in memory.
    s.mode = Mode::Normal;
    s.outage = true;
    Log::error(
        "the preference file %s is read-only; it is left as it is and this run's changes are kept "
        "in memory until it takes writes",
        path.c_str());
    return PrefsOpenResult::Unavailable;
  }
  if (o.damaged) {
    Log::error(
        "the preference file %s is not readable (%s); it was moved aside and the game starts from "
        "defaults",
        path.c_str(), o.why.c_str());
    if (moveAside(path)) {
      o = tryOpen(path, s.busyMs);
      if (o.ok && !o.readOnly) {
        s.mode = Mode::Normal;
        return PrefsOpenResult::RecoveredCorrupt;
      }
      closeDb();
    }
    s.mode = Mode::Detached;
    return PrefsOpenResult::Failed;
  }
  s.mode = Mode::Detached;
  if (!existed) {
    Log::error("cannot create the preference file %s (%s); progress of this run is kept in memory",
               path.c_str(), o.why.c_str());
    return PrefsOpenResult::Failed;
  }
  Log::error(
      "the preference file %s cannot be read now (%s); it is left as it is, this run starts from "
      "defaults in memory and tries the file again on each change",
      path.c_str(), o.why.c_str());
  return PrefsOpenResult::Unavailable;
}

const std::string& Prefs::path() {
  return st().path;
}

void Prefs::close() {
  State& s = st();
  // A last try for whatever still waits: the disk may have room again by now.
  s.depth = 0;
  if (!s.staged.empty() || !s.unsaved.empty()) (void)flush();
  closeDb();
  s.unsaved.clear();
  s.staged.clear();
  s.warned.clear();
  s.outage = false;
  s.mode = Mode::Closed;
}

bool Prefs::isOpen() {
  return st().mode != Mode::Closed;
}

bool Prefs::hasUnsavedValues() {
  return !st().unsaved.empty();
}

int Prefs::getInt(const std::string& key, int def) {
  if (const Value* v = waiting(key))
    return std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
  if (!storedRow(key, kTypeInt)) return def;
  sqlite3_stmt* row = st().get;
  const int type = sqlite3_column_type(row, 1);
  const sqlite3_int64 v = sqlite3_column_int64(row, 1);
  sqlite3_reset(row);
  if (type != SQLITE_INTEGER) {
    warnOnce(key, "a value that is not a whole number");
    return def;
  }
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    warnOnce(key, "a number beyond 32 bits");
    return def;
  }
  return static_cast<int>(v);
}

float Prefs::getFloat(const std::string& key, float def) {
  if (const Value* v = waiting(key))
    return std::holds_alternative<float>(*v) ? std::get<float>(*v) : def;
  if (!storedRow(key, kTypeFloat)) return def;
  sqlite3_stmt* row = st().get;
  const int type = sqlite3_column_type(row, 1);
  const double v = sqlite3_column_double(row, 1);
  sqlite3_reset(row);
  if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !std::isfinite(v) ||
      std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
    warnOnce(key, "a value that is not a finite 32-bit float");
    return def;
  }
  return static_cast<float>(v);
}

void Prefs::setInt(const std::string& key, int value) {
  write(key, value);
}

void Prefs::setFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    Log::error("preference %s: refused to store a value that is not finite", key.c_str());
    return;
  }
  write(key, value);
}

void Prefs::setBusyTimeout(int milliseconds) {
  st().busyMs = milliseconds;
}

void Prefs::setVfs(const char* name) {
  st().vfs = name ? name : "";
}

void Prefs::begin() {
  ++st().depth;
}

bool Prefs::end() {
  State& s = st();
  if (s.depth > 0 && --s.depth > 0) return true;
  return flush();
}

}  // namespace dg
