#pragma once
#include <string>

#include "engine/prefs/PrefKey.h"

namespace dg {

/// What opening the store ended in.
enum class PrefsOpenResult {
  Opened,            ///< an existing store, or a new empty one
  RecoveredCorrupt,  ///< the file was damaged or not a store of ours: moved aside, started empty
  Unavailable,       ///< the file is there but busy, locked, read-only, full or failing: it is
                     ///< left untouched. Read-only: its values are read and this run's changes
                     ///< wait in memory for it to take writes. Unreadable: see loaded()
  NotAFile,          ///< the path is a directory, device, FIFO or socket: never touched; this run
                     ///< keeps its values in memory
  Failed,            ///< could not create a fresh file: values live in memory, retried on writes
};

/// The preference store: 32-bit ints and floats by string key, on SQLite. Every write is one
/// durable transaction (several writes made inside a PrefsTransaction share one), so a killed
/// process loses nothing written before. Reads of absent keys, of a key stored with the other
/// type, or of a stored value outside its type's range (a 64-bit integer, an infinite float)
/// return the reader's default. When the file cannot take a write (disk full, read-only, locked)
/// the value is kept for this run, one error is logged, and the next write tries the file again
/// with everything still waiting. Main thread only.
class Prefs {
 public:
  /// Opens (or creates) the store at path. A damaged file or one that is not our store is
  /// renamed to "<path>.corrupt-<YYYYmmdd-HHMMSS>" with one logged error and the game starts
  /// from defaults; any other failure leaves the file where it is (see PrefsOpenResult).
  [[nodiscard]] static PrefsOpenResult open(const std::string& path);
  /// The platform's per-user store (SDL_GetPrefPath) + "prefs.db".
  static std::string defaultPath();
  /// True when path exists and is not a regular file (or a link to one): such a path is never
  /// used as a store.
  static bool isNonRegularPath(const std::string& path);
  static const std::string& path();
  static void close();
  static bool isOpen();
  /// True while values of this run wait in memory for the file to take them.
  static bool hasUnsavedValues();
  /// False while the store's file is there but could not be read (locked by another program,
  /// failing reads, its folder, file system or disk refusing): reads give defaults, which are
  /// not the player's progress, so nothing should be spent against them, and nothing this run
  /// writes reaches that file. retry() tries again.
  static bool loaded();
  /// Tries to read a store that could not be read; true when it is loaded now. This run's values
  /// made without it are dropped and the file's own are read from then on. Does not wait on a
  /// lock (it runs on a tap).
  [[nodiscard]] static bool retry();

  /// Reads and writes through a declared key (PrefKey.h): its name and type, and its default
  /// when nothing usable is stored. Game code goes through these.
  static int get(const IntKey& key) { return getInt(std::string(key.name()), key.fallback()); }
  static float get(const FloatKey& key) {
    return getFloat(std::string(key.name()), key.fallback());
  }
  /// With another default than the key's own: a test passes one no reader uses to see that a
  /// key was never written.
  static int get(const IntKey& key, int fallback) {
    return getInt(std::string(key.name()), fallback);
  }
  static float get(const FloatKey& key, float fallback) {
    return getFloat(std::string(key.name()), fallback);
  }
  static void set(const IntKey& key, int value) { setInt(std::string(key.name()), value); }
  static void set(const FloatKey& key, float value) { setFloat(std::string(key.name()), value); }

  /// By bare name: for the automation script runner, which sets and prints whatever key a script
  /// names, and for the store's own tests. Everything else uses a declared key.
  static int getInt(const std::string& key, int defaultValue = 0);
  static void setInt(const std::string& key, int value);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  /// A value that is not finite is refused with a logged error.
  static void setFloat(const std::string& key, float value);

  /// Called after every commit that reached the file (the browser copies the file to its
  /// persistent storage there). nullptr removes it.
  static void setAfterCommit(void (*hook)());
  /// How long a write waits for another process's lock before it counts as failed; tests
  /// shorten it. Milliseconds, default 2000.
  static void setBusyTimeout(int milliseconds);
  /// The SQLite VFS the next open uses (tests inject faults); nullptr for the default.
  static void setVfs(const char* name);

 private:
  friend class PrefsTransaction;
  static void begin();
  static bool end();
};

/// Writes that reach the file together or not at all: a purchase's money and level, an unlock
/// and its selection, a payout. The outermost one holds the file's write lock from its start, so
/// what it reads (the money a purchase spends) cannot change under it from another process
/// before it commits. Reads inside see the writes made so far. Commits when commit()
/// is called or the transaction goes out of scope; transactions nest (the outermost commits).
class PrefsTransaction {
 public:
  PrefsTransaction() { Prefs::begin(); }
  ~PrefsTransaction() {
    if (!done_) (void)Prefs::end();
  }
  /// False when the file did not take the writes (they stay in memory for a later write).
  bool commit() {
    if (done_) return true;
    done_ = true;
    return Prefs::end();
  }
  PrefsTransaction(const PrefsTransaction&) = delete;
  PrefsTransaction& operator=(const PrefsTransaction&) = delete;

 private:
  bool done_ = false;
};

}  // namespace dg
