#include "engine/routine/Routine.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Time.h"

namespace dg {

struct RoutineTask {
  uint64_t id = 0;
  Ref<Component> owner;
  const Component* ownerRaw = nullptr;
  Routine::Handle root;
  Routine::Handle leaf;  // the innermost routine, which holds the wait
  bool running = false;
  bool stopRequested = false;
  bool finished = false;
};

namespace {
// Frame pool: size classes of 64 bytes up to 2 KiB, each a free list threaded through the
// freed frames themselves. Frames are never handed back to the heap; larger ones bypass the pool.
// Main thread only, like the scheduler.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;
struct FreeFrame {
  FreeFrame* next;
};
struct FramePool {
  std::array<FreeFrame*, kFrameClasses> free{};
  uint64_t fromHeap = 0;
  // A few frames of every class wait from the start (one block of about 90 KiB), so a kind of
  // routine first started in the middle of a race (a bot's first attack, a first drift) finds
  // its frame here instead of on the heap.
  static constexpr std::size_t warmCount(std::size_t k) { return k < 8 ? 16 : k < 16 ? 4 : 1; }
  FramePool() {
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < kFrameClasses; ++k) bytes += warmCount(k) * (k + 1) * kFrameGrain;
    auto* block = static_cast<unsigned char*>(::operator new(bytes));
    for (std::size_t k = 0; k < kFrameClasses; ++k)
      for (std::size_t i = 0; i < warmCount(k); ++i) {
        auto* f = reinterpret_cast<FreeFrame*>(block);
        f->next = free[k];
        free[k] = f;
        block += (k + 1) * kFrameGrain;
      }
  }
};
FramePool& framePool() {
  static FramePool p;
  return p;
}
std::size_t frameClass(std::size_t size) {
  return (size + kFrameGrain - 1) / kFrameGrain - 1;
}

struct State {
  std::vector<std::unique_ptr<RoutineTask>> tasks;
  std::vector<std::unique_ptr<RoutineTask>> spare;
  uint64_t nextId = 1;
  bool resuming = false;
  State() {
    tasks.reserve(256);
    spare.reserve(256);
    // Enough for the routines a race has running at once (lamps, bots, the HUD), so one
    // started in the race reuses a task instead of making one.
    for (int i = 0; i < 128; ++i) spare.push_back(std::make_unique<RoutineTask>());
  }
};
State& state() {
  static State s;
  return s;
}

void destroyTask(RoutineTask& t) {
  if (t.root) {
    t.root.destroy();  // also destroys any child frames it holds
    t.root = {};
  }
  t.leaf = {};
  t.finished = true;
}

bool due(const Routine::promise_type& p) {
  // A fixed-step wait resumes only in a fixed step later than the one it waited in, whatever the
  // frame: a 30 Hz frame runs two steps.
  if (p.wait == Routine::Wait::FixedStep)
    return Time::inFixedStep && Time::fixedTime > p.wakeAt + 1e-9;
  if (Time::inFixedStep) return false;
  if (Time::frameCount <= p.suspendFrame) return false;
  switch (p.wait) {
    case Routine::Wait::None:
    case Routine::Wait::NextFrame:
      return true;
    case Routine::Wait::GameTime:
      return Time::time + kWakeSlack >= p.wakeAt;
    case Routine::Wait::RealTime:
      return Time::unscaledTime + kWakeSlack >= p.wakeAt;
    case Routine::Wait::FixedStep:
      break;
  }
  return true;
}

void runTask(RoutineTask& t) {
  t.running = true;
  t.leaf.resume();
  t.running = false;
  if (t.root.done() || t.stopRequested) destroyTask(t);
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  FramePool& pool = framePool();
  const std::size_t k = frameClass(size ? size : 1);
  if (k < kFrameClasses) {
    if (FreeFrame* f = pool.free[k]) {
      pool.free[k] = f->next;
      return f;
    }
    ++pool.fromHeap;
    return ::operator new((k + 1) * kFrameGrain);
  }
  ++pool.fromHeap;
  return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t k = frameClass(size ? size : 1);
  if (k >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  FramePool& pool = framePool();
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = pool.free[k];
  pool.free[k] = f;
}

uint64_t RoutineScheduler::framesFromHeap() {
  return framePool().fromHeap;
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;  // continue the awaiting routine; its awaiter frees this frame
  }
  return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.parent = parent;
  child.task = parent.promise().task;
  if (child.task) child.task->leaf = handle_;
  return handle_;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  auto& p = h.promise();
  p.wait = kind;
  p.suspendFrame = Time::frameCount;
  if (kind == Routine::Wait::GameTime) p.wakeAt = absolute ? seconds : Time::time + seconds;
  if (kind == Routine::Wait::RealTime) p.wakeAt = Time::unscaledTime + seconds;
  // The step it waits after: the one running, or outside a step the last one run.
  if (kind == Routine::Wait::FixedStep) p.wakeAt = Time::fixedTime;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  State& s = state();
  std::unique_ptr<RoutineTask> task;
  if (!s.spare.empty()) {
    task = std::move(s.spare.back());
    s.spare.pop_back();
    *task = RoutineTask{};
  } else {
    task = std::make_unique<RoutineTask>();
  }
  RoutineTask& t = *task;
  t.id = s.nextId++;
  t.owner = owner;
  t.ownerRaw = owner;
  t.root = routine.release();
  t.leaf = t.root;
  t.root.promise().task = &t;
  s.tasks.push_back(std::move(task));
  const uint64_t id = t.id;
  runTask(t);  // first pass at once
  return {id};
}

void RoutineScheduler::stop(RoutineHandle handle) {
  if (!handle) return;
  for (auto& t : state().tasks) {
    if (t->id != handle.id || t->finished) continue;
    if (t->running)
      t->stopRequested = true;
    else
      destroyTask(*t);
  }
}

void RoutineScheduler::stopAll(const Component* owner) {
  for (auto& t : state().tasks) {
    if (t->ownerRaw != owner || t->finished) continue;
    if (t->running)
      t->stopRequested = true;
    else
      destroyTask(*t);
  }
}

bool RoutineScheduler::isRunning(RoutineHandle handle) {
  if (!handle) return false;
  for (auto& t : state().tasks)
    if (t->id == handle.id) return !t->finished && !t->stopRequested;
  return false;
}

void RoutineScheduler::resumeDue() {
  State& s = state();
  const size_t n = s.tasks.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *s.tasks[i];
    if (t.finished || t.stopRequested) continue;
    if (!t.owner) {
      destroyTask(t);
      continue;
    }
    if (due(t.leaf.promise())) runTask(t);
  }
  // Compact finished tasks, keeping their storage for reuse (no heap use per frame).
  size_t w = 0;
  for (size_t i = 0; i < s.tasks.size(); ++i) {
    if (s.tasks[i]->finished) {
      s.spare.push_back(std::move(s.tasks[i]));
    } else {
      if (w != i) s.tasks[w] = std::move(s.tasks[i]);
      ++w;
    }
  }
  s.tasks.resize(w);
}

void RoutineScheduler::resumeFixedStep() {
  State& s = state();
  // Routines started by this step's resumes wait for the next one (they are past n).
  const size_t n = s.tasks.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask& t = *s.tasks[i];
    if (t.finished || t.stopRequested || !t.owner) continue;
    if (due(t.leaf.promise())) runTask(t);
  }
}

size_t RoutineScheduler::count() {
  size_t n = 0;
  for (auto& t : state().tasks)
    if (!t->finished && !t->stopRequested) ++n;
  return n;
}

void RoutineScheduler::clear() {
  for (auto& t : state().tasks) destroyTask(*t);
  state().tasks.clear();
}

}  // namespace dg
