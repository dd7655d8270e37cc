/*
 * Drives the real engine for a test and collects what it logs and which scenes it activates. Input
 * methods only queue entries in pending_; a frame hook installed by start() passes them on in
 * order during the next frame and empties the queue. held_ remembers where pressed pointers are,
 * so that drag and release can carry on from there. start() must succeed before frames are run or
 * the scene is read, and stop() may be called repeatedly.
 */
#include "GameContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "bench/RaceSetup.h"
#include "content/shell/GameStatics.h"
#include "content/shell/Scenes.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/ProcessState.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace fs = std::filesystem;

namespace gametest {

void resetAll() {
  dg::setGameStateReset(&content::resetGameStatics);
  dg::resetProcessState();
}

EventLog::EventLog() {
  // The listener is handed this object's address, so the destructor has to remove it before the
  // object goes.
  id_ = dg::Events::addListener(
      [](const char* line, void* self) { static_cast<EventLog*>(self)->lines.emplace_back(line); },
      this);
}

EventLog::~EventLog() {
  dg::Events::removeListener(id_);
}

int EventLog::count(const std::string& part) const {
  int n = 0;
  // Adds 1 for a line that contains `part`, however often it occurs there; an empty `part` matches
  // every line.
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

int EventLog::countEvent(const std::string& name) const {
  // The closing quote makes the name match whole: "lap" does not count an event called "lapDone".
  // The text must match exactly, with no space after the colon.
  return count("\"event\":\"" + name + "\"");
}

std::string testFolderName(const std::string& prefix) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the prefix stands alone.
  if (!info) return prefix;
  return prefix + "-" + info->test_suite_name() + "-" + info->name();
}

GameContext::GameContext(const std::string& name) {
  std::string safe = name;
  // Parameterized tests have a slash in their names, which would make nested folders:
  // "Shell/LeaveTest" becomes "Shell_LeaveTest".
  for (char& c : safe)
    if (c == '/') c = '_';
  // The process id keeps test processes running side by side out of each other's folders.
  dir_ = fs::temp_directory_path() / ("dg-" + safe + "-" + std::to_string(::getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

GameContext::~GameContext() {
  // Shuts the engine down first, so the store is closed before its folder is deleted.
  stop();
  fs::remove_all(dir_);
}

dg::EngineOptions GameContext::raceOptions() const {
  return seededRaceOptions(prefsPath().string());
}

dg::EngineOptions GameContext::sceneOptions(int scene) const {
  dg::EngineOptions o = raceOptions();
  o.startScene = scene;
  o.autopilot = false;
  return o;
}

bool GameContext::store(std::initializer_list<std::pair<dg::IntKey, int>> values) const {
  // The explicit vector picks the other overload; passing the list on as it is would call this one
  // again.
  return store(std::vector<std::pair<dg::IntKey, int>>(values));
}

bool GameContext::store(const std::vector<std::pair<dg::IntKey, int>>& values,
                        const fs::path& at) const {
  const fs::path path = at.empty() ? prefsPath() : at;
  if (dg::Prefs::open(path.string()) != dg::PrefsOpenResult::Opened) return false;
  for (const auto& [key, value] : values) dg::Prefs::set(key, value);
  // Closed again so that the engine can open the store itself.
  dg::Prefs::close();
  return true;
}

bool GameContext::start(const dg::EngineOptions& options, bool registered) {
  stop();
  resetAll();
  if (!registered) content::registerScenes();
  problems_.clear();
  arrivals_.clear();
  errors_ = 0;
  // The log sink and the scene listener go in before the engine is created, so problems during
  // init and the first scene's arrival are recorded too.
  sink_ = dg::Log::addSink([this](dg::LogLevel level, const char* text) {
    if (level != dg::LogLevel::Info) problems_.emplace_back(text);
    errors_ += level == dg::LogLevel::Error;
  });
  sceneListener_ =
      dg::SceneManager::addSceneLoadedListener([this](int index) { arrivals_.push_back(index); });
  engine_ = std::make_unique<dg::Engine>(options);
  if (!engine_->init()) return false;
  content::installTools(*engine_);
  engine_->addFrameHook([this] {
    for (const Pending& p : pending_) feed(p);
    pending_.clear();
  });
  return true;
}

void GameContext::stop() {
  if (engine_) {
    // Shut down while the sink is still attached, so problems logged on the way out still reach
    // problems_. That list and arrivals_ are kept until the next start.
    engine_->shutdown();
    engine_.reset();
  }
  if (sceneListener_) dg::SceneManager::removeSceneLoadedListener(sceneListener_);
  if (sink_) dg::Log::removeSink(sink_);
  // Zero means not registered, which lets a second stop() skip the removal.
  sceneListener_ = sink_ = 0;
  pending_.clear();
  held_.clear();
  resetAll();
}

void GameContext::wipe() {
  stop();
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

int GameContext::runToEnd() {
  return engine_->run();
}

void GameContext::frame(int count) {
  for (int i = 0; i < count; ++i) engine_->frame(kFrame);
}

void GameContext::run(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.51 s is 30.6 frames and runs 31.
  frame(static_cast<int>(seconds * 60.0 + 0.5));
}

int GameContext::runUntilScene(int index, int maxFrames) {
  for (int i = 1; i <= maxFrames; ++i) {
    // A frame runs before the first check, so the result is at least 1 even when the scene was
    // already active.
    frame();
    if (activeIndex() == index) return i;
  }
  return -1;
}

int GameContext::activeIndex() const {
  const dg::Scene* s = dg::SceneManager::activeScene();
  return s ? s->buildIndex() : -1;
}

dg::Scene& GameContext::scene() const {
  // Needs an active scene; activeIndex() copes without one and gives -1.
  return *dg::SceneManager::activeScene();
}

dg::GameObject* GameContext::find(const std::string& path, bool inactiveToo) const {
  return scene().find(path, !inactiveToo);
}

bool GameContext::centreOf(dg::GameObject* target, dg::Vec2 at, dg::Vec2& screen) const {
  if (at == dg::Vec2(0.5f)) return dg::UiSystem::screenCenterOf(target, screen);
  auto* rt = target->getComponent<dg::RectTransform>();
  if (!rt || !target->activeInHierarchy()) return false;
  const dg::UiRect r = rt->screenRect();
  // A fraction of the rect: with x 100 and width 200, at.x 0.25 gives 150 before the conversion to
  // screen pixels.
  screen = dg::UiSystem::toScreen({r.x + r.width * at.x, r.y + r.height * at.y});
  return true;
}

void GameContext::tap(const std::string& path, dg::Vec2 at) {
  dg::GameObject* target = find(path);
  ASSERT_NE(target, nullptr) << path;
  tapOn(target, at);
}

void GameContext::tapOn(dg::GameObject* target, dg::Vec2 at) {
  ASSERT_NE(target, nullptr);
  dg::Vec2 screen;
  ASSERT_TRUE(centreOf(target, at, screen)) << target->name();
  tapAt(0, screen);
}

void GameContext::tapAt(int pointer, dg::Vec2 screen) {
  pending_.push_back({static_cast<int>(dg::PointerPhase::Down), pointer, screen, nullptr, false});
  // Press and release are queued a frame apart; queued together they would both be fed in the same
  // frame.
  frame();
  pending_.push_back({static_cast<int>(dg::PointerPhase::Up), pointer, screen, nullptr, false});
  frame();
}

void GameContext::hold(const std::string& path, int pointer) {
  dg::GameObject* target = find(path);
  ASSERT_NE(target, nullptr) << path;
  dg::Vec2 screen;
  ASSERT_TRUE(dg::UiSystem::screenCenterOf(target, screen)) << path;
  // No frame runs here: the press is fed when the test next steps one, and the position is kept
  // for drag() and release().
  held_.emplace_back(pointer, screen);
  pending_.push_back({static_cast<int>(dg::PointerPhase::Down), pointer, screen, nullptr, false});
}

void GameContext::drag(int pointer, dg::Vec2 delta, int frames) {
  auto it = held_.begin();
  while (it != held_.end() && it->first != pointer) ++it;
  ASSERT_NE(it, held_.end()) << "pointer " << pointer << " is not held";
  const dg::Vec2 from = it->second;
  for (int i = 1; i <= frames; ++i) {
    // Measured from the fixed starting point, so rounding does not add up: 90 pixels over 3 frames
    // gives 30, 60 and 90. With `frames` 0 nothing moves.
    it->second = from + delta * (static_cast<float>(i) / static_cast<float>(frames));
    pending_.push_back(
        {static_cast<int>(dg::PointerPhase::Move), pointer, it->second, nullptr, false});
    frame();
  }
}

void GameContext::release(int pointer) {
  for (auto it = held_.begin(); it != held_.end(); ++it)
    if (it->first == pointer) {
      pending_.push_back(
          {static_cast<int>(dg::PointerPhase::Up), pointer, it->second, nullptr, false});
      held_.erase(it);
      // Returns at once, as erasing has invalidated the iterator.
      return;
    }
  ADD_FAILURE() << "pointer " << pointer << " is not held";
}

void GameContext::key(const char* name) {
  keyDown(name);
  frame();
  keyUp(name);
  frame();
}

void GameContext::keyDown(const char* name) {
  // The phase -1 marks a key for feed(). Just the pointer to the name is queued, so the text must
  // live until the next frame has run.
  pending_.push_back({-1, 0, {}, name, true});
}

void GameContext::keyUp(const char* name) {
  pending_.push_back({-1, 0, {}, name, false});
}

void GameContext::feed(const Pending& p) {
  if (p.pointerPhase < 0)
    dg::Input::injectKey(p.key, p.down);
  else
    dg::Input::injectPointer(p.pointer, static_cast<dg::PointerPhase>(p.pointerPhase), p.at);
}

}  // namespace gametest
