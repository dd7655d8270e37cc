/*
 * Animates values over time in pooled slots that callers address by id. updateAll() advances each
 * active slot no sequence owns; advance() uses up the delay and hands a position to seek(), which
 * reads the start value once, applies the eased value, then loops or finishes. A sequence is a
 * slot too, and its seek passes local positions on to its children. The slots live in a single
 * static Runner. Callbacks may kill or create tweens, so a slot is looked up again by id after
 * caller code has run.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace dg {

// For t from 0 to 1 the curves go from 0 to 1. InBack and OutBack leave that range on the way, so
// a setter can receive values beyond either end.
float applyEase(Ease ease, float t) {
  using math::kPi;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2 - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump where the formula changes.
      return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1;
      return u * u * u + 1;
    }
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
      // At t = 0.5 this is about 1.088, already past the end value, before it settles back to 1.
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Ease::OutBounce: {
      // Each branch shifts t to the middle of its arc and adds that arc's lowest height. The first
      // arc reaches 1 at t = 1/2.75, where the second also gives 0.25 + 0.75 = 1, so the arcs
      // join.
      const float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
    // Reached when no curve was given; eased() calls the curve itself when there is one.
    case Ease::Custom:
      return t;
  }
  return t;
}

namespace {

// Either a child tween or, with child 0, a callback. done holds for one pass of the sequence and
// is reset when it loops.
struct SeqEntry {
  float start = 0;
  uint64_t child = 0;
  std::function<void()> callback;
  bool done = false;
};

// The typed tweens (floatTo ...) keep their getter, setter and both ends in the slot itself, so
// a slot that is reused needs no heap as long as the callers' lambdas fit std::function's
// small buffer (a captured pointer or two).
enum class ValueKind : uint8_t { None, Float, Vec3, Color, Quat };

struct TweenData {
  // Starts at 1 so that slot 0 never begins with id 0, which means no tween.
  uint32_t generation = 1;
  ValueKind kind = ValueKind::None;
  // Quaternions are kept here as x, y, z, w, although the Quat constructor takes w first.
  Vec4 from{0.0f}, to{0.0f};
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<Vec3()> getVec3;
  std::function<void(const Vec3&)> setVec3;
  std::function<Color()> getColor;
  std::function<void(const Color&)> setColor;
  std::function<Quat()> getQuat;
  std::function<void(const Quat&)> setQuat;
  bool active = false;
  bool owned = false;  // driven by a sequence
  bool started = false;
  bool hasTarget = false;
  ObjectId target;
  float duration = 0;
  // Seconds into the current loop, without the delay.
  float elapsed = 0;
  float delay = 0;
  float delayElapsed = 0;
  Ease ease = Ease::OutQuad;
  std::function<float(float)> customEase;
  bool realTime = false;
  // Total runs; negative repeats without end.
  int loops = 1;
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
  std::function<void()> begin;
  std::function<void(float)> apply;
  InlineCallback onComplete;
  bool isSequence = false;
  std::vector<SeqEntry> entries;
  // A callback of this slot is running: a kill from inside it leaves the callables (and the
  // slot) alone until it returns, so a getter or setter never destroys itself mid-call.
  int busy = 0;
  bool freePending = false;
};

struct Runner {
  // Held by pointer so that a slot keeps its address when a callback creates tweens and the vector
  // grows; seek() and guarded() hold on to slots across such calls.
  std::vector<std::unique_ptr<TweenData>> slots;
  std::vector<uint32_t> freeSlots;
  // Live slots, including the children that sequences own.
  size_t active = 0;
  // A few slots up front, so that the first bursts of a game (a gate pass, a drift) find one.
  Runner() {
    constexpr uint32_t kInitial = 64;
    slots.reserve(256);
    freeSlots.reserve(256);
    for (uint32_t i = 0; i < kInitial; ++i) slots.push_back(std::make_unique<TweenData>());
    for (uint32_t i = kInitial; i-- > 0;) freeSlots.push_back(i);  // lowest index first
  }
};
Runner& runner() {
  static Runner r;
  return r;
}

uint64_t makeId(uint32_t index, uint32_t gen) {
  // Slot 2 at generation 5 gives 0x0000000200000005.
  return (static_cast<uint64_t>(index) << 32) | gen;
}

TweenData* lookup(uint64_t id) {
  if (id == 0) return nullptr;
  Runner& r = runner();
  const uint32_t index = static_cast<uint32_t>(id >> 32);
  const uint32_t gen = static_cast<uint32_t>(id);
  if (index >= r.slots.size()) return nullptr;
  TweenData* d = r.slots[index].get();
  // A slot that was freed, or reused by another tween, has a different generation, so old handles
  // find nothing.
  return d->active && d->generation == gen ? d : nullptr;
}

void clearSlot(uint32_t index) {
  Runner& r = runner();
  TweenData& d = *r.slots[index];
  // Dropping the callables now frees what they captured, rather than when the slot is next used.
  d.begin = nullptr;
  d.apply = nullptr;
  d.customEase = nullptr;
  d.kind = ValueKind::None;
  d.getFloat = nullptr;
  d.setFloat = nullptr;
  d.getVec3 = nullptr;
  d.setVec3 = nullptr;
  d.getColor = nullptr;
  d.setColor = nullptr;
  d.getQuat = nullptr;
  d.setQuat = nullptr;
  // onComplete is cleared by the caller after it ran.
  d.entries.clear();
  r.freeSlots.push_back(index);
}

void release(uint32_t index) {
  Runner& r = runner();
  TweenData& d = *r.slots[index];
  d.active = false;
  // Old ids go stale at once, even while a callback of this slot still runs. The slot joins the
  // free list only in clearSlot(), so it cannot be handed out under that callback.
  ++d.generation;
  --r.active;
  if (d.busy > 0) {
    d.freePending = true;
    return;
  }
  clearSlot(index);
}

// Runs f, a call into one of slot index's callables.
template <class F>
void guarded(uint32_t index, F&& f) {
  TweenData& d = *runner().slots[index];
  ++d.busy;
  f();
  // With nested calls only the outermost one frees the slot.
  if (--d.busy == 0 && d.freePending) {
    d.freePending = false;
    clearSlot(index);
  }
}

uint32_t indexOf(uint64_t id) {
  return static_cast<uint32_t>(id >> 32);
}

uint64_t allocate() {
  Runner& r = runner();
  uint32_t index;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back(std::make_unique<TweenData>());
  }
  TweenData& d = *r.slots[index];
  // Carried across the reset below; going back to 1 would let old handles match the new tween.
  const uint32_t gen = d.generation;
  // A reused slot keeps its sequence entry storage.
  std::vector<SeqEntry> entries = std::move(d.entries);
  entries.clear();
  d = TweenData{};
  d.generation = gen;
  d.entries = std::move(entries);
  d.active = true;
  ++r.active;
  return makeId(index, gen);
}

float eased(const TweenData& d, float t) {
  if (d.ease == Ease::Custom && d.customEase) return d.customEase(t);
  return applyEase(d.ease, t);
}

void finish(uint64_t id) {
  TweenData* d = lookup(id);
  if (!d) return;
  // The callback is taken out and the slot released before it is called, so inside it the tween is
  // already inactive and a new tween may take the slot.
  auto cb = std::move(d->onComplete);
  d->onComplete = nullptr;
  release(indexOf(id));
  if (cb) cb();
}

bool targetGone(const TweenData& d) {
  return d.hasTarget && !Object::alive(d.target);
}

// Puts a tween at `position` seconds from its start (delay excluded). Returns true when done.
bool seek(uint64_t id, float position);

// Entries run in the order they were added, not sorted by start. A child beginning at 1.0 is put
// at 0.2 when the sequence stands at 1.2, so it follows the sequence's clock whatever its own
// realTime says.
void driveSequence(TweenData& d) {
  for (size_t i = 0; i < d.entries.size(); ++i) {
    SeqEntry& e = d.entries[i];
    if (e.done || d.elapsed + 1e-6f < e.start) continue;
    if (e.child) {
      // seek() also returns true for a child that was killed, so a dead child does not hold its
      // entry open.
      if (seek(e.child, d.elapsed - e.start)) e.done = true;
    } else {
      e.done = true;
      auto cb = e.callback;  // may add tweens; keep a copy
      if (cb) cb();
      if (!d.active) return;
    }
  }
}

bool seek(uint64_t id, float position) {
  TweenData* d = lookup(id);
  if (!d) return true;
  // A tween whose target was destroyed ends silently: no setter and no onComplete.
  if (targetGone(*d)) {
    d->onComplete = nullptr;
    release(indexOf(id));
    return true;
  }
  // The start value is read on the first seek, not at creation, so a delayed tween or a later one
  // in a sequence begins from wherever the value stands by then.
  if (!d->started) {
    // Set before the getter is called, so a seek made from inside it does not read the start
    // again.
    d->started = true;
    if (d->kind != ValueKind::None) {
      // Read into a local first: the getter may kill this tween and start another in its slot.
      Vec4 start{0.0f};
      guarded(indexOf(id), [&] {
        switch (d->kind) {
          case ValueKind::Float:
            start.x = d->getFloat ? d->getFloat() : 0.0f;
            break;
          case ValueKind::Vec3:
            start = Vec4(d->getVec3 ? d->getVec3() : Vec3(0.0f), 0.0f);
            break;
          case ValueKind::Color: {
            const Color c = d->getColor ? d->getColor() : Color{};
            start = Vec4(c.r, c.g, c.b, c.a);
            break;
          }
          case ValueKind::Quat: {
            const Quat q = d->getQuat ? d->getQuat() : Quat(1, 0, 0, 0);
            start = Vec4(q.x, q.y, q.z, q.w);
            break;
          }
          case ValueKind::None:
            break;
        }
      });
      d = lookup(id);
      if (!d) return true;
      d->from = start;
    } else if (d->begin) {
      guarded(indexOf(id), [&] { d->begin(); });
    }
    d = lookup(id);
    if (!d) return true;
  }
  // position is absolute, not a step, which lets complete() jump straight to the end.
  d->elapsed = position;
  if (d->isSequence) {
    driveSequence(*d);
    d = lookup(id);
    if (!d) return true;
  } else if (d->apply || d->kind != ValueKind::None) {
    // A zero duration goes directly to the end value and avoids the division.
    float t = d->duration > 0 ? math::clamp01(d->elapsed / d->duration) : 1.0f;
    // A tween that ends in this update lands exactly on its end value, not a rounding short of it
    // (a fade to 0 that stops at 6e-8 still counts as drawn).
    if (d->elapsed + 1e-6f >= d->duration) t = 1.0f;
    // Flipped before easing, so the way back retraces the same curve: t = 0.25 in the second run
    // is applied as 0.75. With two loops the value ends where it started.
    if (d->loopType == LoopType::Yoyo && (d->loopsDone % 2) == 1) t = 1 - t;
    guarded(indexOf(id), [&] {
      const float e = eased(*d, t);
      // From 10 to 20 with e = 0.75 this is 17.5. Quaternions do not use it and are interpolated
      // along the arc below.
      const Vec4 v = d->from + (d->to - d->from) * e;
      switch (d->kind) {
        case ValueKind::None:
          d->apply(e);
          break;
        case ValueKind::Float:
          if (d->setFloat) d->setFloat(v.x);
          break;
        case ValueKind::Vec3:
          if (d->setVec3) d->setVec3(Vec3(v));
          break;
        case ValueKind::Color:
          if (d->setColor) d->setColor(Color{v.x, v.y, v.z, v.w});
          break;
        case ValueKind::Quat:
          if (d->setQuat) {
            const Quat a(d->from.w, d->from.x, d->from.y, d->from.z),
                b(d->to.w, d->to.x, d->to.y, d->to.z);
            d->setQuat(glm::normalize(glm::slerp(a, b, e)));
          }
          break;
      }
    });
    d = lookup(id);
    if (!d) return true;
  }
  if (d->elapsed + 1e-6f >= d->duration) {
    // With loops = 3, runs end at loopsDone 0 and 1 and go on; at 2 the tween finishes.
    if (d->loops < 0 || d->loopsDone + 1 < d->loops) {
      // A 0.5 s loop that reached 0.6 continues from 0.1, and the value for that point is applied
      // on the next update.
      ++d->loopsDone;
      // The next loop starts from what ran past this one's end (none when it ended just short
      // of it, within the tolerance above).
      d->elapsed =
          d->duration > 0 ? std::fmod(std::max(0.0f, d->elapsed - d->duration), d->duration) : 0;
      // Lets the children and callbacks of the sequence run again in the next pass.
      if (d->isSequence)
        for (auto& e : d->entries) e.done = false;
      return false;
    }
    finish(id);
    return true;
  }
  return false;
}

void advance(uint64_t id, float dt) {
  TweenData* d = lookup(id);
  if (!d) return;
  if (d->delayElapsed < d->delay) {
    d->delayElapsed += dt;
    if (d->delayElapsed < d->delay) return;
    // The part of the step beyond the delay goes into the tween: 0.25 of a 0.3 delay plus a step
    // of 0.1 leaves 0.05. delayElapsed is not reset, so loops do not wait again.
    dt = d->delayElapsed - d->delay;
  }
  seek(id, (d->started ? d->elapsed : 0.0f) + dt);
}

}  // namespace

bool TweenHandle::isActive() const {
  return lookup(id_) != nullptr;
}

void TweenHandle::kill() {
  TweenData* d = lookup(id_);
  if (!d) return;
  // Children go first, since updateAll() skips owned tweens and they would hold their slots with
  // nobody to drive them. A child that is itself a sequence does the same for its own.
  if (d->isSequence)
    for (auto& e : d->entries)
      if (e.child) TweenHandle(e.child).kill();
  // Cleared here because clearSlot() leaves it alone; a kill calls no completion and leaves the
  // value where it stands.
  d->onComplete = nullptr;
  release(indexOf(id_));
}

void TweenHandle::complete() {
  TweenData* d = lookup(id_);
  if (!d) return;
  // A single remaining loop makes the seek finish the tween, and loopsDone 0 makes a Yoyo land on
  // its end value. The delay is passed over, and onComplete runs before this returns.
  d->loops = 1;
  d->loopsDone = 0;
  seek(id_, d->duration);
}

TweenHandle& TweenHandle::setEase(Ease ease) {
  // On a tween that has ended the setters do nothing and still return the handle, so a chain of
  // calls goes through.
  if (TweenData* d = lookup(id_)) d->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::setEase(std::function<float(float)> curve) {
  if (TweenData* d = lookup(id_)) {
    d->ease = Ease::Custom;
    d->customEase = std::move(curve);
  }
  return *this;
}
TweenHandle& TweenHandle::setRealTime(bool on) {
  if (TweenData* d = lookup(id_)) d->realTime = on;
  return *this;
}
TweenHandle& TweenHandle::setDelay(float seconds) {
  if (TweenData* d = lookup(id_)) d->delay = seconds;
  return *this;
}
TweenHandle& TweenHandle::setLoops(int loops, LoopType type) {
  if (TweenData* d = lookup(id_)) {
    d->loops = loops == 0 ? 1 : loops;
    d->loopType = type;
  }
  return *this;
}
TweenHandle& TweenHandle::onComplete(InlineCallback fn) {
  if (TweenData* d = lookup(id_)) d->onComplete = std::move(fn);
  return *this;
}
float TweenHandle::elapsed() const {
  const TweenData* d = lookup(id_);
  return d ? d->elapsed : 0.0f;
}
float TweenHandle::duration() const {
  const TweenData* d = lookup(id_);
  return d ? d->duration : 0.0f;
}

// The slot is active from here on, so the sequence plays from the next update without a separate
// start.
Sequence::Sequence() {
  handle_ = TweenHandle(allocate());
  TweenData* d = lookup(handle_.id());
  d->isSequence = true;
  d->ease = Ease::Linear;
}

static void addEntry(TweenHandle seq, SeqEntry e, float childLength) {
  TweenData* d = lookup(seq.id());
  if (!d) return;
  d->entries.push_back(std::move(e));
  // The longest reach counts: a 0.5 s child inserted at 0.2 leaves a 1 s sequence at 1 s.
  d->duration = std::fmax(d->duration, d->entries.back().start + childLength);
}

// One run of the tween, without its delay or loops; 0 once it has ended.
static float lengthOf(TweenHandle t) {
  TweenData* d = lookup(t.id());
  return d ? d->duration : 0.0f;
}

static void adopt(TweenHandle t) {
  if (TweenData* d = lookup(t.id())) d->owned = true;
}

Sequence& Sequence::append(TweenHandle tween) {
  // Read before the entry extends the duration. Appending 0.5 s and then 0.3 s starts the second
  // at 0.5 and makes 0.8 in all.
  const float at = lengthOf(handle_);
  adopt(tween);
  addEntry(handle_, SeqEntry{at, tween.id(), nullptr, false}, lengthOf(tween));
  return *this;
}

Sequence& Sequence::join(TweenHandle tween) {
  TweenData* d = lookup(handle_.id());
  // Starts together with the entry added last, whether that was a tween or a callback; at 0 in an
  // empty sequence.
  const float at = d && !d->entries.empty() ? d->entries.back().start : 0.0f;
  adopt(tween);
  addEntry(handle_, SeqEntry{at, tween.id(), nullptr, false}, lengthOf(tween));
  return *this;
}

Sequence& Sequence::insert(float at, TweenHandle tween) {
  adopt(tween);
  addEntry(handle_, SeqEntry{at, tween.id(), nullptr, false}, lengthOf(tween));
  return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
  // No entry is needed: a longer duration moves the next append, or holds back completion when
  // nothing follows.
  if (TweenData* d = lookup(handle_.id())) d->duration += seconds;
  return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
  addEntry(handle_, SeqEntry{lengthOf(handle_), 0, std::move(fn), false}, 0.0f);
  return *this;
}

TweenHandle Tween::create(const Object* target, float duration, std::function<void()> begin,
                          std::function<void(float)> apply) {
  const uint64_t id = allocate();
  TweenData* d = lookup(id);
  // Negative durations become 0, and fmax turns NaN into 0 as well.
  d->duration = std::fmax(duration, 0.0f);
  d->begin = std::move(begin);
  d->apply = std::move(apply);
  if (target) {
    d->hasTarget = true;
    // The id is kept, not the pointer, so a destroyed target can be noticed without touching it.
    d->target = target->id();
  }
  return TweenHandle(id);
}

namespace {
TweenData& typed(uint64_t id, const Object* target, float duration, ValueKind kind,
                 const Vec4& end) {
  // The id must come straight from allocate(), as the result is used without a null check.
  TweenData& d = *lookup(id);
  d.duration = std::fmax(duration, 0.0f);
  d.kind = kind;
  d.to = end;
  if (target) {
    d.hasTarget = true;
    d.target = target->id();
  }
  return d;
}
}  // namespace

TweenHandle Tween::floatTo(const Object* target, std::function<float()> get,
                           std::function<void(float)> set, float end, float duration) {
  const uint64_t id = allocate();
  TweenData& d = typed(id, target, duration, ValueKind::Float, Vec4(end, 0.0f, 0.0f, 0.0f));
  d.getFloat = std::move(get);
  d.setFloat = std::move(set);
  return TweenHandle(id);
}

TweenHandle Tween::vec3To(const Object* target, std::function<Vec3()> get,
                          std::function<void(const Vec3&)> set, const Vec3& end, float duration) {
  const uint64_t id = allocate();
  TweenData& d = typed(id, target, duration, ValueKind::Vec3, Vec4(end, 0.0f));
  d.getVec3 = std::move(get);
  d.setVec3 = std::move(set);
  return TweenHandle(id);
}

TweenHandle Tween::colorTo(const Object* target, std::function<Color()> get,
                           std::function<void(const Color&)> set, const Color& end,
                           float duration) {
  const uint64_t id = allocate();
  TweenData& d = typed(id, target, duration, ValueKind::Color, Vec4(end.r, end.g, end.b, end.a));
  d.getColor = std::move(get);
  d.setColor = std::move(set);
  return TweenHandle(id);
}

TweenHandle Tween::quatTo(const Object* target, std::function<Quat()> get,
                          std::function<void(const Quat&)> set, const Quat& end, float duration) {
  const uint64_t id = allocate();
  // The same x, y, z, w order in which seek() stores the start.
  TweenData& d = typed(id, target, duration, ValueKind::Quat, Vec4(end.x, end.y, end.z, end.w));
  d.getQuat = std::move(get);
  d.setQuat = std::move(set);
  return TweenHandle(id);
}

TweenHandle Tween::delayedCall(float seconds, std::function<void()> fn, bool realTime) {
  // The wait is the duration, not a delay. With no value to apply, seek() only counts time, and fn
  // runs as the completion; 0 seconds fires on the next update, not inside this call. Having no
  // target, it is out of killTarget's reach.
  TweenHandle h = create(nullptr, seconds, nullptr, nullptr);
  h.setRealTime(realTime).setEase(Ease::Linear).onComplete(std::move(fn));
  return h;
}

void Tween::updateAll(float scaledDelta, float unscaledDelta) {
  Runner& r = runner();
  // Fixed up front, so slots added by callbacks during the loop wait for the next update. A tween
  // that reuses a free slot further on is still advanced in this one.
  const size_t n = r.slots.size();
  for (size_t i = 0; i < n; ++i) {
    TweenData& d = *r.slots[i];
    if (!d.active || d.owned) continue;
    advance(makeId(static_cast<uint32_t>(i), d.generation),
            d.realTime ? unscaledDelta : scaledDelta);
  }
}

void Tween::killAll() {
  Runner& r = runner();
  // Owned children are released here too, so sequences need no special handling, and no completion
  // runs.
  for (size_t i = 0; i < r.slots.size(); ++i) {
    TweenData& d = *r.slots[i];
    if (!d.active) continue;
    d.onComplete = nullptr;
    release(static_cast<uint32_t>(i));
  }
}

void Tween::killTarget(const Object* target) {
  if (!target) return;
  Runner& r = runner();
  for (size_t i = 0; i < r.slots.size(); ++i) {
    TweenData& d = *r.slots[i];
    // Sequences carry no target, so they live on when their children are killed here and pass over
    // those entries as done.
    if (d.active && d.hasTarget && d.target == target->id()) {
      d.onComplete = nullptr;
      release(static_cast<uint32_t>(i));
    }
  }
}

size_t Tween::activeCount() {
  return runner().active;
}

}  // namespace dg
