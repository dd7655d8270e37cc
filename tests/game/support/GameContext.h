#pragma once
// The game's test context: the real engine, headless, on the game's own scenes, stepped frame by
// frame at 1/60 s through Engine::frame (the game's own frame), with a folder of its own for the
// store and any files a test writes. It starts from the seeded race the benchmarks run
// (seededRaceOptions: track 2, the autopilot, seed 7); a test changes what it needs.
//
// Input a test gives (taps, holds, drags, keys) is fed in the next frame where device input
// would arrive, so a tap is two frames: press, release.
//
// Fixtures for one component in a scene of their own (no engine) use StateReset alone.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PrefKey.h"
#include "engine/runtime/Engine.h"

namespace dg {
class GameObject;
}  // namespace dg

namespace gametest {

constexpr float kFrame = 1.0f / 60.0f;

/// The one reset of the game's tests: every process-wide value of the engine and every game
/// static back to its start (dg::resetProcessState with content::resetGameStatics).
void resetAll();

/// resetAll around a test: put it first among a fixture's members.
struct StateReset {
  StateReset() { resetAll(); }
  ~StateReset() { resetAll(); }
  StateReset(const StateReset&) = delete;
  StateReset& operator=(const StateReset&) = delete;
};

/// The game event lines (JSON) emitted while it lives.
struct EventLog {
  std::vector<std::string> lines;
  EventLog();
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;
  /// Lines that contain `part`.
  int count(const std::string& part) const;
  /// Lines of the event `name` ({"event":"name"}).
  int countEvent(const std::string& name) const;

 private:
  int id_ = 0;
};

/// "<prefix>-<suite>-<case>" of the running test, fit for a folder name.
std::string testFolderName(const std::string& prefix);

class GameContext {
 public:
  /// `name` names the folder: <temp>/dg-<name>-<pid>, emptied now and removed at the end.
  explicit GameContext(const std::string& name);
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  /// The store the options below point at.
  std::filesystem::path prefsPath() const { return dir_ / "prefs.db"; }
  /// The seeded race with the store in this folder.
  dg::EngineOptions raceOptions() const;
  /// The seeded race without the autopilot, starting in `scene`.
  dg::EngineOptions sceneOptions(int scene) const;
  /// Writes stored ints before the engine opens the store (a fresh store unless one is there);
  /// into prefsPath() unless `at` names another store. False when the store did not open.
  [[nodiscard]] bool store(std::initializer_list<std::pair<dg::IntKey, int>> values) const;
  [[nodiscard]] bool store(const std::vector<std::pair<dg::IntKey, int>>& values,
                           const std::filesystem::path& at = {}) const;

  /// Resets everything, registers the game's scenes (unless `registered`: the test put its own
  /// builders in place), starts the engine and installs the game's tools (the autopilot when
  /// the options ask for it). False when the engine did not start.
  bool start(const dg::EngineOptions& options, bool registered = false);
  /// Shuts the engine down (the store is closed, everything reset); a later start begins anew.
  void stop();
  /// stop(), and the folder emptied: the next start has a fresh store.
  void wipe();
  bool running() const { return engine_ != nullptr; }
  dg::Engine& engine() { return *engine_; }

  /// Runs the engine's own loop until --seconds or a quit (Engine::run); its exit code.
  int runToEnd();
  void frame(int count = 1);
  void run(double seconds);
  /// Runs frames until pred() holds (checked before each frame); whether it held within
  /// maxFrames.
  template <class P>
  bool runUntil(P pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }
  /// Runs frames until the active scene is `index`; the frames it took, or -1 after maxFrames.
  int runUntilScene(int index, int maxFrames = 600);

  int activeIndex() const;
  dg::Scene& scene() const;
  /// An object of the active scene by name or path; active ones unless `inactiveToo`.
  dg::GameObject* find(const std::string& path, bool inactiveToo = false) const;
  template <class T>
  T* first(bool inactiveToo = false) const {
    return scene().findFirst<T>(inactiveToo);
  }

  /// Presses and releases the mouse on a UI object as a player would (two frames); `at` is the
  /// point in its rect, 0..1 from its bottom left corner. Fails the test when it is not there.
  void tap(const std::string& path, dg::Vec2 at = dg::Vec2(0.5f));
  /// The same on an object of any scene (the ad's overlay lives in the persistent one).
  void tapOn(dg::GameObject* target, dg::Vec2 at = dg::Vec2(0.5f));
  /// A press and release of `pointer` (0 the mouse, 1 and up fingers) at a screen point.
  void tapAt(int pointer, dg::Vec2 screen);
  /// Puts `pointer` down on the centre of a UI object next frame and keeps it there.
  void hold(const std::string& path, int pointer = 1);
  /// Moves a held pointer by `delta` screen pixels (x right, y down) over `frames` frames.
  void drag(int pointer, dg::Vec2 delta, int frames);
  /// Lifts a held pointer next frame.
  void release(int pointer);
  /// Presses and releases a key over two frames.
  void key(const char* name);
  /// Feeds a key going down (or up) next frame.
  void keyDown(const char* name);
  void keyUp(const char* name);

  /// Warnings and errors logged since start.
  const std::vector<std::string>& problems() const { return problems_; }
  /// Errors alone.
  int errors() const { return errors_; }
  /// Build indices in the order scenes were activated since start.
  const std::vector<int>& arrivals() const { return arrivals_; }

 private:
  struct Pending {
    int pointerPhase;  // -1: a key
    int pointer;
    dg::Vec2 at;
    const char* key;
    bool down;
  };
  void feed(const Pending& p);
  bool centreOf(dg::GameObject* target, dg::Vec2 at, dg::Vec2& screen) const;

  std::filesystem::path dir_;
  std::unique_ptr<dg::Engine> engine_;
  std::vector<Pending> pending_;
  std::vector<std::pair<int, dg::Vec2>> held_;  // pointer, where it is
  std::vector<std::string> problems_;
  std::vector<int> arrivals_;
  int errors_ = 0;
  int sink_ = 0;
  int sceneListener_ = 0;
};

}  // namespace gametest
