#include "engine/runtime/Haptics.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace dg {
namespace {
int gPulses = 0;
}

void Haptics::pulse(int milliseconds, float strength) {
  ++gPulses;
  const int ms = std::clamp(milliseconds, 1, 1000);
  const float s = std::clamp(strength, 0.0f, 1.0f);
#ifdef __EMSCRIPTEN__
  // Browsers without vibration (desktop, iOS Safari) simply lack the call.
  EM_ASM(
      {
        if (typeof navigator != = 'undefined' && navigator.vibrate) navigator.vibrate($0);
      },
      ms);
  (void)s;
#else
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  const Uint16 low = static_cast<Uint16>(s * 0.6f * 65535.0f);
  const Uint16 high = static_cast<Uint16>(s * 65535.0f);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Only pads the engine has opened answer; rumble on a pad without motors is a no-op.
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    if (pad) SDL_GameControllerRumble(pad, low, high, static_cast<Uint32>(ms));
  }
#endif
}

int Haptics::pulseCount() {
  return gPulses;
}

}  // namespace dg
