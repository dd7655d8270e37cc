/*
 * Keeps on/off options as 0/1 integers in the preference store; reading another value logs a
 * warning and leaves the stored number unchanged.
 */
#include "Assets/PlayOptions.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace PlayOptions {

bool get(const dg::IntKey& key) {
  const int v = dg::Prefs::get(key);
  if (v != 0 && v != 1) {
    dg::Log::warning("stored %s is %d, not 0 or 1; using %d", key.c_str(), v, key.fallback());
    return key.fallback() != 0;
  }
  return v == 1;
}

void set(const dg::IntKey& key, bool on) {
  dg::Prefs::set(key, on ? 1 : 0);
}

}  // namespace PlayOptions
