/*
 * Synthesises the effect clips and music loops on first request and wires them into a scene's
 * SoundManager. The clips are owned by function-local statics, so the raw pointers handed out stay
 * valid from one scene to the next. The first addSoundManager call pays for making all the effects
 * and one music loop; later calls reuse them.
 */
#include "content/audio/Sounds.h"

#include <memory>
#include <vector>

#include "Assets/SoundManager.h"
#include "content/audio/Music.h"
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

// The octave above is quieter and stops after 0.12 s, so the last 0.06 s of the chime is the base
// note alone.
std::vector<float> chime(float base) {
  std::vector<float> out = note(sy::Wave::Sine, base, 0, 0.18f, 0.6f, {0.004f, 0.04f, 0.4f, 0.12f});
  sy::mixInto(out, note(sy::Wave::Sine, base * 2.0f, 0, 0.12f, 0.2f, {0.004f, 0.03f, 0.3f, 0.08f}));
  return out;
}

// Played one after the other, 0.08 s and then 0.13 s. The order of the pitches carries the
// meaning: 660 to 990 Hz rises for a gained place, 523 to 349 Hz falls for a lost one.
std::vector<float> twoNotes(float a, float b, sy::Wave wave) {
  std::vector<float> out = note(wave, a, 0, 0.08f, 0.5f, {0.004f, 0.03f, 0.6f, 0.04f});
  sy::append(out, note(wave, b, 0, 0.13f, 0.5f, {0.004f, 0.03f, 0.5f, 0.08f}));
  return out;
}

// Growing the vector moves the unique_ptrs but not the clips they own, so the pointers kept in
// sounds stay good.
struct Store {
  std::vector<std::unique_ptr<dg::AudioClip>> clips;
  RaceSounds sounds;
  // Effects sit under the engine and the music: short, soft and band-limited.
  dg::AudioClip* add(const char* name, std::vector<float> s, float peak = 0.4f) {
    // Normalising sets the final peak, so the amplitudes given to note only balance the parts
    // within one clip. The fade covers about 88 samples (0.004 s at 22050 Hz) to keep the edges
    // from clicking.
    sy::normalize(s, peak);
    sy::fadeEdges(s, 0.004f, kRate);
    clips.push_back(dg::AudioClip::fromFloats(name, s, 1, kRate));
    return clips.back().get();
  }
};

Store& build() {
  static Store store;
  // An empty clip list marks the first call; later calls return the finished store.
  if (store.clips.empty()) {
    RaceSounds& r = store.sounds;
    r.CheckPoint = store.add("CheckPoint", chime(880.0f));
    r.Pass = store.add("Pass", twoNotes(660.0f, 990.0f, sy::Wave::Triangle));
    r.Passed = store.add("Passed", twoNotes(523.25f, 349.23f, sy::Wave::Triangle));
    // The prize count plays this every 0.1 s with a rising pitch (GameManager), each cutting
    // off the last: soft 0.1 s swells that run together into one climbing, purring tone.
    std::vector<float> coin =
        note(sy::Wave::Sine, 1318.5f, 1396.9f, 0.1f, 0.3f, {0.012f, 0.04f, 0.55f, 0.045f});
    // An octave above the coin's starting pitch, ending 0.02 s before the main tone.
    sy::mixInto(coin, note(sy::Wave::Sine, 2637.0f, 0, 0.08f, 0.06f, {0.01f, 0.03f, 0.3f, 0.03f}));
    r.Para = store.add("Para", coin, 0.25f);
    r.Button = store.add(
        "Button", note(sy::Wave::Sine, 600.0f, 500.0f, 0.07f, 0.5f, {0.002f, 0.02f, 0.4f, 0.04f}));
    r.UpgradeCar = store.add("UpgradeCar", twoNotes(440.0f, 880.0f, sy::Wave::Triangle));
    r.Deny = store.add(
        "Deny", note(sy::Wave::Triangle, 174.6f, 146.8f, 0.2f, 0.5f, {0.005f, 0.04f, 0.7f, 0.08f}));
    r.Change = store.add("Change", note(sy::Wave::Triangle, 700.0f, 900.0f, 0.08f, 0.5f,
                                        {0.002f, 0.02f, 0.5f, 0.04f}));
  }
  return store;
}

}  // namespace

const RaceSounds& raceSounds() {
  return build().sounds;
}

dg::AudioClip* musicClip(bool race) {
  // Each loop is made when its first scene loads (the race's on the way to the first race, not
  // while the game opens).
  static std::unique_ptr<dg::AudioClip> loops[2];
  // A reference to the static slot, so the assignment below fills the cache itself.
  std::unique_ptr<dg::AudioClip>& c = loops[race ? 1 : 0];
  if (!c)
    c = dg::AudioClip::fromFloats(race ? "RaceMusic" : "GarageMusic",
                                  race ? raceMusic() : garageMusic(), 1, kMusicRate);
  return c.get();
}

SoundManager* addSoundManager(dg::Scene& scene, float musicVolume, bool withMotor) {
  const RaceSounds& clips = raceSounds();
  dg::GameObject* go = scene.createObject("SoundManager");
  auto* sm = go->addComponent<SoundManager>();
  dg::AudioSourceDesc music;
  // withMotor also picks the music: a scene with an engine source gets the race loop, the others
  // the garage loop.
  music.clip = musicClip(withMotor);
  music.loop = true;
  music.volume = musicVolume;
  music.playOnAwake = true;
  music.group = dg::AudioGroup::Music;
  sm->MusicBox = go->addComponent<dg::AudioSource>(music);
  // No clip is set here; two separate sources let two effects overlap.
  dg::AudioSourceDesc effect;
  effect.group = dg::AudioGroup::Effect;
  sm->SoundEffect = go->addComponent<dg::AudioSource>(effect);
  sm->SoundEffect2 = go->addComponent<dg::AudioSource>(effect);
  if (withMotor) {
    dg::AudioSourceDesc motor;
    motor.group = dg::AudioGroup::Motor;
    motor.loop = true;
    // This source has no clip of its own. On a track, MotorBoxHandOff later replaces it in
    // MotorBox with the car's engine source.
    sm->MotorBox = go->addComponent<dg::AudioSource>(motor);
  }
  // These are borrowed pointers: the static store keeps ownership, and the manager must not free
  // them.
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
