/*
 * Holds keyboard, pointer and gamepad state in one shared set of fixed-size tables. The inject and
 * set calls write it, and the getters only read. Within a frame the order is: feed events, call
 * updateAxes, let the game read, then beginFrame. That last call drops the one-frame flags and
 * pointer events but keeps held keys, from which the axes are derived.
 */
#include "engine/core/Input.h"

#include <strings.h>
#include <array>
#include <cstring>

namespace dg {
namespace {
struct KeyState {
  char name[24] = {};
  bool held = false;
  bool down = false;
  bool up = false;
};
struct Axis {
  const char* name;
  const char* negative;
  const char* positive;
  float value = 0;
  bool pinned = false;
};
struct State {
  std::array<KeyState, 128> keys{};
  int keyCount = 0;
  std::array<PointerSample, 64> pointers{};
  int pointerCount = 0;
  Vec2 mouse{0.0f};
  std::array<float, static_cast<size_t>(GamepadAxis::Count)> pad{};
  Axis axes[2] = {{"Horizontal", "Left", "Right"}, {"Vertical", "Down", "Up"}};
  bool anyDown = false;
  bool hidden = false;
  bool touchScreen = false;
};
State& st() {
  static State s;
  return s;
}

// Keys enter the table when first injected and keep their slot until reset(). Queries pass create
// as false, so asking about a key takes no slot. When the table is full a new key gives nullptr
// and injectKey ignores it.
KeyState* findKey(const char* name, bool create) {
  State& s = st();
  for (int i = 0; i < s.keyCount; ++i)
    if (strcasecmp(s.keys[i].name, name) == 0) return &s.keys[i];
  if (!create || s.keyCount >= static_cast<int>(s.keys.size())) return nullptr;
  KeyState& k = s.keys[s.keyCount++];
  std::strncpy(k.name, name, sizeof k.name - 1);
  return &k;
}

Axis* findAxis(const char* name) {
  // Axis names are matched with case, unlike key names.
  for (Axis& a : st().axes)
    if (std::strcmp(a.name, name) == 0) return &a;
  return nullptr;
}

// Opposite keys held together cancel to 0.
float rawOf(const Axis& a) {
  float v = 0;
  if (Input::getKey(a.positive)) v += 1;
  if (Input::getKey(a.negative)) v -= 1;
  return v;
}
}  // namespace

bool Input::getKey(const char* name) {
  const KeyState* k = findKey(name, false);
  return k && k->held;
}
bool Input::getKeyDown(const char* name) {
  const KeyState* k = findKey(name, false);
  return k && k->down;
}
bool Input::getKeyUp(const char* name) {
  const KeyState* k = findKey(name, false);
  return k && k->up;
}
bool Input::anyKeyDown() {
  return st().anyDown;
}

float Input::getAxis(const char* name) {
  const Axis* a = findAxis(name);
  return a ? a->value : 0.0f;
}
float Input::getAxisRaw(const char* name) {
  const Axis* a = findAxis(name);
  return a ? rawOf(*a) : 0.0f;
}

float Input::gamepad(GamepadAxis axis) {
  return st().pad[static_cast<size_t>(axis)];
}
void Input::setGamepad(GamepadAxis axis, float value) {
  st().pad[static_cast<size_t>(axis)] = value;
}

int Input::pointerEventCount() {
  return st().pointerCount;
}
const PointerSample& Input::pointerEvent(int i) {
  // i must be below pointerEventCount(); the slot is overwritten by later frames, so the reference
  // is only good for this one.
  return st().pointers[static_cast<size_t>(i)];
}
Vec2 Input::mousePosition() {
  return st().mouse;
}

void Input::injectKey(const char* name, bool down) {
  KeyState* k = findKey(name, true);
  if (!k) return;
  // A repeated down for a key already held raises no new flag. A press and release within one
  // frame leaves both down and up set, so a quick tap is still noticed.
  if (down && !k->held) {
    k->down = true;
    st().anyDown = true;
  }
  if (!down && k->held) k->up = true;
  k->held = down;
}

void Input::injectPointer(int id, PointerPhase phase, Vec2 pos) {
  State& s = st();
  // Done before the capacity check, so the mouse position stays current even when the event itself
  // is dropped.
  if (id == 0) s.mouse = pos;
  if (s.pointerCount >= static_cast<int>(s.pointers.size())) return;
  s.pointers[static_cast<size_t>(s.pointerCount++)] = {id, phase, pos};
}

// With a 400x800 window and an 800x1200 screen, (100, 200) maps to (200, 300).
Vec2 Input::windowToScreen(Vec2 windowPosition, Vec2 windowSize, Vec2 screenSize) {
  const float sx = windowSize.x > 0.0f ? screenSize.x / windowSize.x : 1.0f;
  const float sy = windowSize.y > 0.0f ? screenSize.y / windowSize.y : 1.0f;
  return {windowPosition.x * sx, windowPosition.y * sy};
}

void Input::beginFrame() {
  State& s = st();
  for (int i = 0; i < s.keyCount; ++i) s.keys[i].down = s.keys[i].up = false;
  s.pointerCount = 0;
  s.anyDown = false;
  s.hidden = false;
}

bool Input::touchScreen() {
  return st().touchScreen;
}

void Input::setTouchScreen(bool present) {
  st().touchScreen = present;
}

void Input::injectAppHidden() {
  st().hidden = true;
}

bool Input::appHidden() {
  return st().hidden;
}

// At dt 0.1 a step is 0.3, so holding Right from rest gives 0.3, 0.6, 0.9, then 1. If Left
// replaces it at 0.6, the value drops to 0 and reaches -0.3 in the same call.
void Input::updateAxes(float dt) {
  State& s = st();
  constexpr float kSensitivity = 3.0f, kGravity = 3.0f;
  for (Axis& a : s.axes) {
    if (a.pinned) continue;
    const float raw = rawOf(a);
    if (raw != 0) {
      if (raw * a.value < 0) a.value = 0;  // snap on reversal
      a.value = math::moveTowards(a.value, raw, kSensitivity * dt);
    } else {
      a.value = math::moveTowards(a.value, 0.0f, kGravity * dt);
    }
  }
}

// Only the smoothed value is held; getAxisRaw still follows the keys. Unknown names are ignored.
void Input::pinAxis(const char* name, float value) {
  if (Axis* a = findAxis(name)) {
    a->value = value;
    a->pinned = true;
  }
}

void Input::releaseAxes() {
  // The value is left alone, so the next updateAxes eases on from it without a jump.
  for (Axis& a : st().axes) a.pinned = false;
}

void Input::reset() {
  State& s = st();
  s.touchScreen = false;
  // Entries are wiped as well as the count, because findKey fills in only the name and a reused
  // slot would inherit old flags.
  for (int i = 0; i < s.keyCount; ++i) s.keys[i] = KeyState{};
  s.keyCount = 0;
  s.pointerCount = 0;
  s.pad.fill(0.0f);
  for (Axis& a : s.axes) {
    a.value = 0;
    a.pinned = false;
  }
}

}  // namespace dg
