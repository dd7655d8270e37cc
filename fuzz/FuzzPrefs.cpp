// Fuzz target: opening the store on any file contents, then using it. Whatever the bytes, the
// store opens (perhaps after moving the file aside), reads give in-range values or defaults,
// and a write is read back; a store that opened takes the writes, and the next open gives them
// back as they were written (nothing of the file's own, a trigger, runs on them).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Assets/StoreKeys.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    dg::Log::setStderr(false);
    dg::Prefs::setBusyTimeout(0);
    return fs::temp_directory_path() / ("dg-fuzz-prefs-" + std::to_string(::getpid()));
  }();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string file = (dir / "prefs.db").string();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const dg::PrefsOpenResult r = dg::Prefs::open(file);
  if (r == dg::PrefsOpenResult::NotAFile) std::abort();
  (void)dg::Prefs::get(StoreKeys::Money);
  (void)dg::Prefs::get(StoreKeys::MasterVolume);
  {
    dg::PrefsTransaction t;
    dg::Prefs::set(StoreKeys::Money, 1234);
    dg::Prefs::set(StoreKeys::upgradeLevel(0, 0), 2);
  }
  if (dg::Prefs::get(StoreKeys::Money) != 1234) std::abort();
  const bool opened =
      r == dg::PrefsOpenResult::Opened || r == dg::PrefsOpenResult::RecoveredCorrupt;
  if (opened && dg::Prefs::hasUnsavedValues()) std::abort();
  dg::Prefs::close();
  if (opened) {
    if (dg::Prefs::open(file) != dg::PrefsOpenResult::Opened ||
        dg::Prefs::get(StoreKeys::Money) != 1234 ||
        dg::Prefs::get(StoreKeys::upgradeLevel(0, 0)) != 2)
      std::abort();
    dg::Prefs::close();
  }
  return 0;
}
