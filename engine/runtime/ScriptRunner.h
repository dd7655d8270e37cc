#pragma once
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dg {

class Engine;
class GameObject;

/// Runs an automation script (--script FILE): one command a line, '#' starts a comment. The
/// commands and their arguments are one table in ScriptRunner.cpp (see README.md for the list).
/// Coordinates are reference pixels (1920x1080, origin top left). Numbers are plain decimal
/// (ints within 32 bits, floats finite). Prints are JSON lines on stdout:
/// {"t":game seconds,"print":WHAT,"name":...,"value":...}. A malformed line stops the run at
/// load, an unknown object when it is reached; both print the line and exit with 2.
class ScriptRunner {
 public:
  explicit ScriptRunner(Engine& engine) : engine_(engine) {}
  /// Reads and checks the whole file; false (with a message on stderr) when it is malformed or
  /// not a readable regular file.
  bool load(const std::string& path);
  bool parse(const std::string& text, const std::string& sourceName);
  /// Executes commands until one waits. Called once a frame, after input events.
  void tick();
  bool finished() const { return next_ >= commands_.size(); }
  /// The game's race clock for "print racetime": seconds raced, negative without a race. Set
  /// once at start-up by the game; nullptr prints -1.
  static inline double (*raceTimeSource)() = nullptr;

  /// One argument of a command as the table's pattern read it.
  struct Arg {
    std::string text;
    double number = 0;  ///< numeric placeholders (ints are exact here)
  };
  struct Command {
    int line = 0;
    std::vector<std::string> words;
    int row = -1;           ///< the table row that matched
    std::vector<Arg> args;  ///< the placeholders' values, in pattern order
  };

 private:
  struct Drag {
    int id;
    Vec2 from, delta;
    float seconds, elapsed;
  };
  friend struct ScriptCommands;
  bool execute(const Command& c);  // false: wait before the next command
  GameObject* findObject(const Command& c, const std::string& name, bool activeOnly = true);
  void fail(const Command& c, const std::string& message);
  void print(const char* what, const std::string& name, const std::string& jsonValue);
  Vec2 toScreen(Vec2 reference) const;
  Vec2 pointerPosition(int id) const;
  void placePointer(int id, Vec2 p);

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
