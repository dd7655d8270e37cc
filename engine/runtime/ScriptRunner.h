#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dg {

class Engine;
class GameObject;

/// Runs an automation script (--script FILE): one command a line, '#' starts a comment.
///   wait SECONDS | frames N | key down|up|tap KEY | tap NAME | hold NAME [ID] | release [ID]
///   drag ID DX DY SECONDS | pointer down|move|up ID X Y | set prefs KEY int|float VALUE
///   print prefs KEY int|float | print text|active|position|speed NAME | print scene
///   print timescale | print racetime | screenshot FILE | quit
/// Coordinates are reference pixels (1920x1080, origin top left). Prints are JSON lines on
/// stdout: {"t":game seconds,"print":WHAT,"name":...,"value":...}. A malformed line stops the
/// run at load, an unknown object when it is reached; both print the line and exit with 2.
class ScriptRunner {
 public:
  explicit ScriptRunner(Engine& engine) : engine_(engine) {}
  /// Reads and checks the whole file; false (with a message on stderr) when it is malformed.
  bool load(const std::string& path);
  bool parse(const std::string& text, const std::string& sourceName);
  /// Executes commands until one waits. Called once a frame, after input events.
  void tick();
  bool finished() const { return next_ >= commands_.size(); }
  /// The game's race clock for "print racetime": seconds raced, negative without a race. Set
  /// once at start-up by the game; nullptr prints -1.
  static inline double (*raceTimeSource)() = nullptr;

 private:
  struct Command {
    int line = 0;
    std::vector<std::string> words;
  };
  struct Drag {
    int id;
    Vec2 from, delta;
    float seconds, elapsed;
  };
  bool execute(const Command& c);  // false: wait before the next command
  GameObject* findObject(const Command& c, const std::string& name, bool activeOnly = true);
  void fail(const Command& c, const std::string& message);
  void print(const char* what, const std::string& name, const std::string& jsonValue);
  Vec2 toScreen(Vec2 reference) const;
  Vec2 pointerPosition(int id) const;

  Engine& engine_;
  std::string source_;
  std::vector<Command> commands_;
  size_t next_ = 0;
  double waitUntil_ = -1.0;
  long framesLeft_ = 0;
  std::vector<std::string> keysToRelease_;
  std::vector<int> pointersToRelease_;
  std::vector<std::pair<int, Vec2>> pointerPositions_;
  std::vector<Drag> drags_;
};

}  // namespace dg
