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
  Detached,  // no file could be made: this run lives in memory, writes retry the file
  Unread,    // the file is there but could not be read: this run's values are defaults, kept in
             // memory and never written over it; retry() reads it again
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
  bool inTxn = false;   // the outermost PrefsTransaction holds the file's write lock
  bool outage = false;  // an error about the file not taking writes has been logged
  std::set<std::string> warned;
};
State& st() {
  static State s;
  return s;
}

// True when the path no longer names the file this connection has open (replaced or removed
// under the running game).
bool fileMoved() {
  State& s = st();
  int moved = 0;
  if (!s.db || sqlite3_file_control(s.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
    return false;
  return moved != 0;
}

void closeDb() {
  State& s = st();
  if (s.db && s.inTxn) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
  s.inTxn = false;
  // SQLite leaves the write-ahead log of a file that moved where it was: the next open of the
  // file now at that path would read our old pages as its own. Fold them into the old file and
  // empty the log first.
  if (s.db && fileMoved())
    sqlite3_exec(s.db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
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

// The table as this game creates it. SQLite keeps the text of the statement that made it.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL)";

// Our table, exactly, and nothing else: a file with other tables, views, indexes or triggers (a
// trigger runs on our writes: it could add money or refuse every write), or a `prefs` table of
// another shape (no primary key: rows would be appended and never read back), is not our store.
bool schemaIsOurs(OpenOutcome& out) {
  State& s = st();
  sqlite3_stmt* q = nullptr;
  struct Entry {
    std::string type, name, sql;
  };
  std::vector<Entry> entries;
  int rc = sqlite3_prepare_v2(s.db, "SELECT type, name, sql FROM sqlite_master", -1, &q, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) {
      auto col = [q](int i) {
        const unsigned char* t = sqlite3_column_text(q, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      entries.push_back({col(0), col(1), col(2)});
    }
  sqlite3_finalize(q);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) {
    out.why = sqlite3_errmsg(s.db);
    out.damaged = damagedCode(sqlite3_extended_errcode(s.db));
    return false;
  }
  if (entries.empty()) {
    if (sqlite3_db_readonly(s.db, "main") == 1) {
      out.why = "the file is read-only";
      out.readOnly = true;
      return false;
    }
    return exec((std::string(kCreateTable) + ";").c_str(), out);
  }
  bool table = false, keyIndex = false;
  for (const Entry& e : entries) {
    if (e.type == "table" && e.name == "prefs" && e.sql == kCreateTable && !table) {
      table = true;
    } else if (e.type == "index" && e.name == "sqlite_autoindex_prefs_1" && e.sql.empty() &&
               !keyIndex) {
      keyIndex = true;
    } else {
      out.why =
          "the database holds " + e.type + " " + e.name + ", which is not the preference store's";
      out.damaged = true;
      return false;
    }
  }
  if (!table || !keyIndex) {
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

// Takes the file's write lock for a transaction whose reads must see what it writes over (a
// purchase reads the money it spends): another process's commit cannot land between them.
bool lockForWrite(std::string& why) {
  State& s = st();
  if (s.inTxn) return true;
  char* msg = nullptr;
  if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, &msg) != SQLITE_OK) {
    why = msg ? msg : sqlite3_errmsg(s.db);
    sqlite3_free(msg);
    return false;
  }
  s.inTxn = true;
  return true;
}

// Writes every waiting value in one transaction. The one place where the store reaches the
// disk: a platform that must sync its file system after a commit does it here.
bool writeWaiting(sqlite3_stmt* stmt, std::string& why) {
  State& s = st();
  if (!lockForWrite(why)) return false;
  auto fail = [&s](std::string& w, const char* text) {
    w = text;
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    s.inTxn = false;
    return false;
  };
  for (const auto& [key, value] : s.unsaved) {
    bindValue(stmt, key, value);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) return fail(why, sqlite3_errmsg(s.db));
  }
  char* msg = nullptr;
  if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, &msg) != SQLITE_OK) {
    const std::string text = msg ? msg : sqlite3_errmsg(s.db);
    sqlite3_free(msg);
    return fail(why, text.c_str());
  }
  s.inTxn = false;
  s.unsaved.clear();
  if (gAfterCommit) gAfterCommit();
  return true;
}

// After a run that could not create the file, a file is there: what it holds wins over this
// run's values, and keys it lacks are added.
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

struct Handles {
  sqlite3* db;
  sqlite3_stmt *get, *put, *putIfAbsent;
};
Handles takeHandles() {
  State& s = st();
  const Handles h{s.db, s.get, s.put, s.putIfAbsent};
  s.db = nullptr;
  s.get = s.put = s.putIfAbsent = nullptr;
  return h;
}
void giveHandles(const Handles& h) {
  State& s = st();
  s.db = h.db;
  s.get = h.get;
  s.put = h.put;
  s.putIfAbsent = h.putIfAbsent;
}

// A connection opened read-only stays read-only: once the file may take writes again, a new
// connection is tried, and the old one is kept (it still reads the store) when that fails.
void reopenIfReadOnly() {
  State& s = st();
  if (!s.db || s.inTxn || sqlite3_db_readonly(s.db, "main") != 1) return;
  const Handles readOnly = takeHandles();
  const OpenOutcome o = tryOpen(s.path, 0);
  if (o.ok && !o.readOnly) {
    const Handles fresh = takeHandles();
    giveHandles(readOnly);
    closeDb();
    giveHandles(fresh);
    sqlite3_busy_timeout(s.db, s.busyMs);
    return;
  }
  closeDb();
  giveHandles(readOnly);
}

void openFile();

// The file was replaced under the running game (a restored copy, another device's store): from
// now on the new file is the store. What this run still has waiting is written to it.
void followSwap() {
  State& s = st();
  if (s.mode != Mode::Normal || s.inTxn || !fileMoved()) return;
  Log::warning("the preference file %s was replaced while the game ran; the new file is used",
               s.path.c_str());
  closeDb();
  openFile();
}

bool flush() {
  State& s = st();
  for (auto& [key, value] : s.staged) s.unsaved[key] = value;
  s.staged.clear();
  if (s.unsaved.empty()) {
    if (s.inTxn) {
      sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr);
      s.inTxn = false;
    }
    return true;
  }
  std::string why;
  bool ok = false;
  switch (s.mode) {
    case Mode::Normal:
      followSwap();
      if (s.mode != Mode::Normal) return false;
      if (s.outage) reopenIfReadOnly();
      // While the file refuses writes, a retry does not wait on a lock: it runs on a tap.
      if (s.db && !s.inTxn) sqlite3_busy_timeout(s.db, s.outage ? 0 : s.busyMs);
      ok = s.db && writeWaiting(s.put, why);
      if (s.db && s.outage) sqlite3_busy_timeout(s.db, s.busyMs);
      break;
    case Mode::Detached:
      ok = reattach(why);
      break;
    case Mode::Unread:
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
  followSwap();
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

namespace {

PrefsOpenResult gLastOpen = PrefsOpenResult::Opened;

// Opens st().path as the store and sets the mode; the result is kept in gLastOpen.
void openFile() {
  State& s = st();
  const std::string& path = s.path;
  gLastOpen = [&] {
    if (Prefs::isNonRegularPath(path)) {
      Log::error(
          "the preference path %s is not a regular file; it is left alone and progress of this "
          "run will not be kept",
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
          "the preference file %s is read-only; it is left as it is and this run's changes are "
          "kept in memory until it takes writes",
          path.c_str());
      return PrefsOpenResult::Unavailable;
    }
    if (o.damaged) {
      Log::error(
          "the preference file %s is not readable (%s); it was moved aside and the game starts "
          "from defaults",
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
    if (!existed) {
      s.mode = Mode::Detached;
      Log::error(
          "cannot create the preference file %s (%s); progress of this run is kept in memory",
          path.c_str(), o.why.c_str());
      return PrefsOpenResult::Failed;
    }
    // Defaults are not the player's progress: nothing made from them may reach that file.
    s.mode = Mode::Unread;
    Log::error(
        "the preference file %s cannot be read now (%s); it is left as it is and this run's "
        "values are not written to it until it can be read",
        path.c_str(), o.why.c_str());
    return PrefsOpenResult::Unavailable;
  }();
}

}  // namespace

PrefsOpenResult Prefs::open(const std::string& path) {
  close();
  st().path = path;
  openFile();
  return gLastOpen;
}

bool Prefs::loaded() {
  return st().mode != Mode::Unread;
}

bool Prefs::retry() {
  State& s = st();
  if (s.mode != Mode::Unread) return true;
  // This run's values were made without the file: the file's own values replace them.
  s.staged.clear();
  s.unsaved.clear();
  s.warned.clear();
  s.depth = 0;
  closeDb();
  // A tap waits for no lock: the player taps again.
  const int busy = s.busyMs;
  s.busyMs = 0;
  openFile();
  s.busyMs = busy;
  if (s.db) sqlite3_busy_timeout(s.db, busy);
  if (s.mode == Mode::Unread) return false;
  Log::info("the preference file %s could be read; the game goes on with its values",
            s.path.c_str());
  return true;
}

const std::string& Prefs::path() {
  return st().path;
}

void Prefs::close() {
  State& s = st();
  gLastOpen = PrefsOpenResult::Opened;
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
  State& s = st();
  if (s.depth++ > 0 || s.mode != Mode::Normal) return;
  followSwap();
  if (s.mode != Mode::Normal || !s.db) return;
  // A file that refuses writes is not waited for: it gets the values with a later write.
  if (s.outage) reopenIfReadOnly();
  sqlite3_busy_timeout(s.db, s.outage ? 0 : s.busyMs);
  std::string why;
  (void)lockForWrite(why);
  sqlite3_busy_timeout(s.db, s.busyMs);
}

bool Prefs::end() {
  State& s = st();
  if (s.depth > 0 && --s.depth > 0) return true;
  return flush();
}

}  // namespace dg
