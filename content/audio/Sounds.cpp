#include "content/audio/Sounds.h"

#include <memory>
#include <vector>

#include "Assets/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace content {
namespace {

constexpr int kRate = 22050;
namespace sy = dg::synth;

std::vector<float> note(sy::Wave wave, float from, float to, float seconds, float amp,
                        const sy::Envelope& env) {
  std::vector<float> s = sy::tone({wave, from, to, seconds, amp}, kRate);
  sy::applyEnvelope(s, env, kRate);
  return s;
}

std::vector<float> chime(float base) {
  std::vector<float> out = note(sy::Wave::Sine, base, 0, 0.25f, 0.6f, {0.005f, 0.05f, 0.5f, 0.15f});
  sy::mixInto(out,
              note(sy::Wave::Triangle, base * 2.0f, 0, 0.2f, 0.25f, {0.005f, 0.04f, 0.4f, 0.12f}));
  return out;
}

std::vector<float> twoNotes(float a, float b, sy::Wave wave) {
  std::vector<float> out = note(wave, a, 0, 0.12f, 0.5f, {0.005f, 0.03f, 0.6f, 0.05f});
  sy::append(out, note(wave, b, 0, 0.18f, 0.5f, {0.005f, 0.03f, 0.6f, 0.1f}));
  return out;
}

std::vector<float> music() {
  // Four bars of a low arpeggio over a soft pad: quiet enough to sit under the motor.
  const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};
  std::vector<float> out;
  for (float root : roots) {
    std::vector<float> bar =
        note(sy::Wave::Triangle, root, 0, 2.0f, 0.18f, {0.2f, 0.3f, 0.8f, 0.3f});
    const float steps[4] = {1.0f, 1.5f, 2.0f, 1.5f};
    for (int k = 0; k < 8; ++k) {
      std::vector<float> pluck = note(sy::Wave::Square, root * steps[k % 4] * 2.0f, 0, 0.2f, 0.08f,
                                      {0.003f, 0.05f, 0.2f, 0.1f});
      sy::mixInto(bar, pluck, 1.0f, static_cast<size_t>(k) * kRate / 4);
    }
    sy::append(out, bar);
  }
  sy::fadeEdges(out, 0.01f, kRate);
  return out;
}

struct Store {
  std::vector<std::unique_ptr<dg::AudioClip>> clips;
  RaceSounds sounds;
  dg::AudioClip* add(const char* name, std::vector<float> s) {
    sy::normalize(s, 0.8f);
    sy::fadeEdges(s, 0.004f, kRate);
    clips.push_back(dg::AudioClip::fromFloats(name, s, 1, kRate));
    return clips.back().get();
  }
};

Store& build() {
  static Store store;
  if (store.clips.empty()) {
    RaceSounds& r = store.sounds;
    r.CheckPoint = store.add("CheckPoint", chime(880.0f));
    r.Pass = store.add("Pass", twoNotes(660.0f, 990.0f, sy::Wave::Triangle));
    r.Passed = store.add("Passed", twoNotes(520.0f, 347.0f, sy::Wave::Saw));
    std::vector<float> coin =
        note(sy::Wave::Square, 1800.0f, 2400.0f, 0.06f, 0.3f, {0.001f, 0.02f, 0.3f, 0.03f});
    r.Para = store.add("Para", coin);
    r.Button = store.add(
        "Button", note(sy::Wave::Sine, 600.0f, 500.0f, 0.07f, 0.5f, {0.002f, 0.02f, 0.4f, 0.04f}));
    r.UpgradeCar = store.add("UpgradeCar", twoNotes(440.0f, 880.0f, sy::Wave::Square));
    r.Deny = store.add(
        "Deny", note(sy::Wave::Saw, 180.0f, 140.0f, 0.25f, 0.5f, {0.005f, 0.05f, 0.7f, 0.1f}));
    r.Change = store.add("Change", note(sy::Wave::Triangle, 700.0f, 900.0f, 0.08f, 0.5f,
                                        {0.002f, 0.02f, 0.5f, 0.04f}));
    std::vector<float> m = music();
    sy::normalize(m, 0.5f);
    store.clips.push_back(dg::AudioClip::fromFloats("Music", m, 1, kRate));
    r.Music = store.clips.back().get();
  }
  return store;
}

}  // namespace

const RaceSounds& raceSounds() {
  return build().sounds;
}

SoundManager* addSoundManager(dg::Scene& scene, float musicVolume, bool withMotor) {
  const RaceSounds& clips = raceSounds();
  dg::GameObject* go = scene.createObject("SoundManager");
  auto* sm = go->addComponent<SoundManager>();
  dg::AudioSourceDesc music;
  music.clip = clips.Music;
  music.loop = true;
  music.volume = musicVolume;
  music.playOnAwake = true;
  music.group = dg::AudioGroup::Music;
  sm->MusicBox = go->addComponent<dg::AudioSource>(music);
  dg::AudioSourceDesc effect;
  effect.group = dg::AudioGroup::Effect;
  sm->SoundEffect = go->addComponent<dg::AudioSource>(effect);
  sm->SoundEffect2 = go->addComponent<dg::AudioSource>(effect);
  if (withMotor) {
    dg::AudioSourceDesc motor;
    motor.group = dg::AudioGroup::Motor;
    motor.loop = true;
    sm->MotorBox = go->addComponent<dg::AudioSource>(motor);
  }
  sm->CheckPoint = clips.CheckPoint;
  sm->Pass = clips.Pass;
  sm->Passed = clips.Passed;
  sm->Para = clips.Para;
  sm->Button = clips.Button;
  sm->UpgradeCar = clips.UpgradeCar;
  sm->Deny = clips.Deny;
  sm->Change = clips.Change;
  return sm;
}

}  // namespace content
