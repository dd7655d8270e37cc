#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Assert.h"

namespace dg {

namespace {
// Must stay in AudioGroup order, since the index found here also selects the entry in db_.
constexpr const char* kParamNames[kAudioGroupCount] = {"Master", "MusicVolume", "MotorVolume",
                                                       "EffectVolume"};

int groupOf(std::string_view name) {
  for (int i = 0; i < kAudioGroupCount; ++i)
    if (name == kParamNames[i]) return i;
  return -1;
}
}  // namespace

float AudioMixer::decibelsToGain(float decibels) {
  if (!(decibels > kMinDecibels)) return 0.0f;  // also catches not-a-number
  return std::pow(10.0f, decibels / 20.0f);
}

bool AudioMixer::setFloat(std::string_view name, float decibels) {
  const int g = groupOf(name);
  // Parameter names are written in our own code (the settings' sliders, the ad manager).
  DG_ASSERT(g >= 0, "AudioMixer: no exposed parameter of that name");
  // Levels are worked out from sliders and fades: the test build stops at the first NaN, a
  // player's build keeps the level it had.
  DG_VALIDATE_ASSERT(!std::isnan(decibels), "AudioMixer: level is not a number");
  if (std::isnan(decibels)) return false;
  db_[g] =
      decibels < kMinDecibels ? kMinDecibels : (decibels > kMaxDecibels ? kMaxDecibels : decibels);
  return true;
}

bool AudioMixer::getFloat(std::string_view name, float& out) const {
  const int g = groupOf(name);
  if (g < 0) return false;
  out = db_[g];
  return true;
}

float AudioMixer::gain(AudioGroup group) const {
  const float master = decibelsToGain(db_[0]);
  // Returns early so that Master is not applied twice.
  if (group == AudioGroup::Master) return master;
  return master * decibelsToGain(db_[static_cast<int>(group)]);
}

void AudioMixer::reset() {
  for (float& d : db_) d = 0.0f;
}

}  // namespace dg
