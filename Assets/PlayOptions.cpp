/*
 * Stores switches as integers in dg::Prefs; defaultOf supplies what get returns for a missing or
 * invalid entry.
 */
#include "Assets/PlayOptions.h"

#include <cstring>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace PlayOptions {

bool defaultOf(const char* key) {
  return std::strcmp(key, kVibration) == 0;
}

bool get(const char* key) {
  const bool fallback = defaultOf(key);
  const int v = dg::Prefs::getInt(key, fallback ? 1 : 0);
  // A stored 2 reads as false for AutoGas but true for Vibration.
  if (v != 0 && v != 1) {
    dg::Log::warning("stored %s is %d, not 0 or 1; using %d", key, v, fallback ? 1 : 0);
    return fallback;
  }
  return v == 1;
}

void set(const char* key, bool on) {
  dg::Prefs::setInt(key, on ? 1 : 0);
}

}  // namespace PlayOptions
