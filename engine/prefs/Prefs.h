#pragma once
#include <string>

namespace dg {

/// What opening the store ended in.
enum class PrefsOpenResult {
  Opened,            ///< an existing store, or a new empty one
  RecoveredCorrupt,  ///< the file was not a store: moved aside, started empty
  Failed,            ///< could not open even a fresh file: values live in memory for this run
};

/// The preference store: 32-bit ints and floats by string key, on SQLite. Every write is its own
/// durable transaction, so a killed process loses nothing written before. Reads of absent keys
/// (or of a key stored with the other type) return the reader's default. Values are never
/// validated. Main thread only.
class Prefs {
 public:
  /// Opens (or creates) the store at path; an unreadable file is renamed to
  /// "<path>.corrupt-<YYYYmmdd-HHMMSS>" with one logged error, and the game starts from defaults.
  [[nodiscard]] static PrefsOpenResult open(const std::string& path);
  /// The platform's per-user store (SDL_GetPrefPath) + "prefs.db".
  static std::string defaultPath();
  static const std::string& path();
  static void close();
  static bool isOpen();

  static int getInt(const std::string& key, int defaultValue = 0);
  static void setInt(const std::string& key, int value);
  static float getFloat(const std::string& key, float defaultValue = 0.0f);
  static void setFloat(const std::string& key, float value);

  /// Called after every write that reached the file (the browser copies the file to its
  /// persistent storage there). nullptr removes it.
  static void setAfterCommit(void (*hook)());
};

}  // namespace dg
