/*
 * Turns script text into checked commands and plays them out over the frames. Loading splits each
 * line into words and tries them against the pattern rows that share its first word; the matching
 * row's index and placeholder values are stored with the command. A tick first finishes work
 * carried over from earlier frames, then returns if a wait is still running, and otherwise runs
 * commands until a handler returns false. Handlers leave waits, releases, drags and pointer
 * positions in the runner for later ticks to read. A command that calls fail skips the rest of the
 * script and asks the engine to quit.
 */
#include "engine/runtime/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Parse.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {

std::string quote(const std::string& s) {
  return jsonQuoted(s);
}

std::string number(double v) {
  return jsonNumber(v, 6);
}

// Reads one word against one pattern token. Upper-case tokens are placeholders whose name
// gives the kind; "a|b" is a choice of literal words; anything else is a literal word.
bool matchToken(std::string_view token, const std::string& word, ScriptRunner::Arg& arg) {
  // The word is kept for every kind, since KEY, NAME and FILE are read from text alone. A new
  // placeholder kind needs its own branch below: without one, its token matches only a word
  // spelled exactly like it.
  arg.text = word;
  if (token == "ID" || token == "N") {
    int64_t v = 0;
    // The upper limit keeps the value within an int, so the cast in ScriptCommands::id loses
    // nothing.
    if (!parse::integer(word, 0, std::numeric_limits<int>::max(), v)) return false;
    arg.number = static_cast<double>(v);
    return true;
  }
  if (token == "INT") {
    int v = 0;
    if (!parse::int32(word, v)) return false;
    arg.number = v;
    return true;
  }
  if (token == "SECONDS" || token == "X" || token == "Y" || token == "DX" || token == "DY" ||
      token == "FLOAT") {
    float v = 0;
    if (!parse::float32(word, v) || (token == "SECONDS" && v < 0)) return false;
    arg.number = v;
    return true;
  }
  if (token == "KEY" || token == "NAME" || token == "FILE") return true;
  // A literal, or a choice among literals.
  for (size_t start = 0;;) {
    // For "a|b" the first pass compares "a"; the second starts at 2, finds no bar and compares the
    // rest, "b".
    const size_t bar = token.find('|', start);
    if (token.substr(start, bar - start) == word) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
}

// Decides which matched words become arguments: "int" in a pattern is a literal and is left out,
// "INT" is a value and is kept.
bool placeholder(std::string_view token) {
  return !token.empty() && token[0] >= 'A' && token[0] <= 'Z';
}

}  // namespace

// The command set: one row a command. A row's pattern is its usage text; the words of a line
// must match it (see matchToken), "[X]" marks an optional last argument. A row's handler gets
// the line with its placeholders read into c.args, and returns false to wait before the next
// command. Prints are rows like any other.
struct ScriptCommands {
  using R = ScriptRunner;
  using C = ScriptRunner::Command;
  // The handler is a plain function pointer, so its lambda can't capture; whatever must outlast
  // the call goes into the runner.
  struct Row {
    const char* pattern;
    bool (*run)(R& r, const C& c);
  };

  // A bare "release" has no arguments, so the fallback makes it lift pointer 0.
  static int id(const C& c, size_t i, int otherwise = 0) {
    return i < c.args.size() ? static_cast<int>(c.args[i].number) : otherwise;
  }
  // Neither this nor word checks the index: it must belong to a required placeholder of the row's
  // pattern, which match has filled.
  static float num(const C& c, size_t i) { return static_cast<float>(c.args[i].number); }
  static const std::string& word(const C& c, size_t i) { return c.args[i].text; }

  // A pointer press at the centre of a UI object: tap (up again next frame) and hold.
  static bool press(R& r, const C& c, bool tap) {
    GameObject* obj = r.findObject(c, word(c, 0));
    if (!obj) return false;
    Vec2 centre;
    if (!UiSystem::screenCenterOf(obj, centre)) {
      r.fail(c, "'" + word(c, 0) + "' is not a UI object");
      return false;
    }
    const int pointer = tap ? 0 : id(c, 1);
    // Recorded before the press, because the Up that follows and the start of a drag are taken
    // from this stored position.
    r.placePointer(pointer, centre);
    Input::injectPointer(pointer, PointerPhase::Down, centre);
    if (!tap) return true;
    // Up on the next frame, before the next command: taps in a row are separate presses.
    r.pointersToRelease_.push_back(pointer);
    // One frame is enough: the next tick sends the Up first, then counts this down to 0 and runs
    // the following command in the same call.
    r.framesLeft_ = 1;
    return false;
  }
  static bool key(R& r, const C& c, bool down, bool tap) {
    Input::injectKey(word(c, 0).c_str(), down);
    if (!tap) return true;
    // The key is up again on the next frame, before the next command runs.
    r.keysToRelease_.push_back(word(c, 0));
    r.framesLeft_ = 1;
    return false;
  }
  static bool pointer(R& r, const C& c, PointerPhase phase) {
    const Vec2 p = r.toScreen(Vec2(num(c, 1), num(c, 2)));
    r.placePointer(id(c, 0), p);
    Input::injectPointer(id(c, 0), phase, p);
    return true;
  }
  // An object's value for a print; the object must be active unless activeOnly is false.
  static GameObject* target(R& r, const C& c, bool activeOnly = true) {
    return r.findObject(c, word(c, 0), activeOnly);
  }

  // Built once and never changed, since commands store an index into it. Handlers count
  // placeholders only: "set prefs best int 5" gives args[0] = best and args[1] = 5. Changing a
  // pattern's placeholders means changing those indexes too.
  static const std::vector<Row>& table() {
    static const std::vector<Row> rows = {
        {"wait SECONDS",
         [](R& r, const C& c) {
           // Unscaled time lets a wait run on while the game's time scale is 0. Even "wait 0" ends
           // the tick and resumes on the next one.
           r.waitUntil_ = Time::unscaledTime + c.args[0].number;
           return false;
         }},
        {"frames N",
         [](R& r, const C& c) {
           // "frames 3" run in tick 10 lets the next command run in tick 13, as the count goes 2,
           // 1, 0. "frames 0" doesn't wait.
           r.framesLeft_ = id(c, 0);
           return r.framesLeft_ <= 0;
         }},
        {"key down KEY", [](R& r, const C& c) { return key(r, c, true, false); }},
        {"key up KEY", [](R& r, const C& c) { return key(r, c, false, false); }},
        {"key tap KEY", [](R& r, const C& c) { return key(r, c, true, true); }},
        {"tap NAME", [](R& r, const C& c) { return press(r, c, true); }},
        {"hold NAME [ID]", [](R& r, const C& c) { return press(r, c, false); }},
        {"release [ID]",
         [](R& r, const C& c) {
           Input::injectPointer(id(c, 0), PointerPhase::Up, r.pointerPosition(id(c, 0)));
           return true;
         }},
        {"drag ID DX DY SECONDS",
         [](R& r, const C& c) {
           // DX and DY are an offset from where the pointer stands now; toScreen only scales, so
           // it fits offsets as well as points. The moves come from later ticks while the script
           // goes straight on, so a release meant for the drag's end needs a wait before it.
           r.drags_.push_back({id(c, 0), r.pointerPosition(id(c, 0)),
                               r.toScreen(Vec2(num(c, 1), num(c, 2))), num(c, 3), 0.0f});
           return true;
         }},
        {"pointer down ID X Y", [](R& r, const C& c) { return pointer(r, c, PointerPhase::Down); }},
        {"pointer move ID X Y", [](R& r, const C& c) { return pointer(r, c, PointerPhase::Move); }},
        {"pointer up ID X Y", [](R& r, const C& c) { return pointer(r, c, PointerPhase::Up); }},
        {"set prefs KEY int INT",
         [](R&, const C& c) {
           Prefs::setInt(word(c, 0), static_cast<int>(c.args[1].number));
           return true;
         }},
        {"set prefs KEY float FLOAT",
         [](R&, const C& c) {
           Prefs::setFloat(word(c, 0), num(c, 1));
           return true;
         }},
        {"print prefs KEY int",
         [](R& r, const C& c) {
           r.print("prefs", word(c, 0), std::to_string(Prefs::getInt(word(c, 0), 0)));
           return true;
         }},
        {"print prefs KEY float",
         [](R& r, const C& c) {
           r.print("prefs", word(c, 0), number(Prefs::getFloat(word(c, 0), 0.0f)));
           return true;
         }},
        {"print text NAME",
         [](R& r, const C& c) {
           GameObject* obj = target(r, c);
           if (!obj) return false;
           Text* t = obj->getComponent<Text>();
           if (!t) t = obj->getComponentInChildren<Text>();
           if (!t) {
             r.fail(c, "'" + word(c, 0) + "' has no text");
             return false;
           }
           r.print("text", word(c, 0), quote(t->text()));
           return true;
         }},
        {"print active NAME",
         [](R& r, const C& c) {
           // Inactive objects are looked up too; otherwise a hidden one would fail as unknown
           // instead of printing false.
           GameObject* obj = target(r, c, false);
           if (!obj) return false;
           r.print("active", word(c, 0), obj->activeInHierarchy() ? "true" : "false");
           return true;
         }},
        {"print position NAME",
         [](R& r, const C& c) {
           GameObject* obj = target(r, c);
           if (!obj) return false;
           const Vec3 p = obj->transform().position();
           std::string xyz = "[";
           for (int k = 0; k < 3; ++k) (xyz += k ? "," : "") += number(p[k]);
           r.print("position", word(c, 0), xyz + "]");
           return true;
         }},
        {"print speed NAME",
         [](R& r, const C& c) {
           GameObject* obj = target(r, c);
           if (!obj) return false;
           Rigidbody* rb = obj->getComponent<Rigidbody>();
           if (!rb) {
             r.fail(c, "'" + word(c, 0) + "' has no rigid body");
             return false;
           }
           r.print("speed", word(c, 0), number(glm::length(rb->velocity())));
           return true;
         }},
        {"print scene",
         [](R& r, const C&) {
           Scene* s = SceneManager::activeScene();
           r.print("scene", "", std::to_string(s ? s->buildIndex() : -1));
           return true;
         }},
        {"print timescale",
         [](R& r, const C&) {
           r.print("timescale", "", number(Time::timeScale));
           return true;
         }},
        {"print renderscale",
         [](R& r, const C&) {
           // The 3D scale drawn at (quality auto moves it): the browser checks read it.
           r.print("renderscale", "", number(RenderSettings::renderScale));
           return true;
         }},
        {"print audiotime",
         [](R& r, const C&) {
           // Where the sound output is, so a recording of it lines up with the run.
           r.print("audiotime", "", number(Audio::outputSeconds()));
           return true;
         }},
        {"print racetime",
         [](R& r, const C&) {
           r.print("racetime", "",
                   number(ScriptRunner::raceTimeSource ? ScriptRunner::raceTimeSource() : -1.0));
           return true;
         }},
        {"screenshot FILE",
         [](R& r, const C& c) {
           // A write that fails later in the frame logs its own error.
           if (!r.engine_.screenshot(word(c, 0)))
             Log::error("script %s:%d: screenshot %s was not written", r.source_.c_str(), c.line,
                        word(c, 0).c_str());
           // A screenshot that fails is logged but doesn't stop the script, unlike an unknown
           // object.
           return true;
         }},
        {"quit",
         [](R& r, const C&) {
           r.engine_.requestQuit(0);
           return false;
         }},
    };
    return rows;
  }

  // Matches a line's words against one row; fills c.args.
  static bool match(const Row& row, C& c) {
    std::istringstream pattern(row.pattern);
    std::vector<std::string> tokens;
    for (std::string t; pattern >> t;) tokens.push_back(t);
    // A row that failed partway may have left arguments behind: for "print prefs best float" the
    // int row stores best before its last word differs.
    c.args.clear();
    size_t w = 0;
    for (const std::string& t : tokens) {
      const bool optional = t.size() > 2 && t.front() == '[' && t.back() == ']';
      const std::string_view token = optional ? std::string_view(t).substr(1, t.size() - 2) : t;
      // The line has run out of words, which is a match only if the token reached is optional.
      // Tokens after it are not looked at, so an optional one must stand last.
      if (w == c.words.size()) return optional;
      ScriptRunner::Arg arg;
      if (!matchToken(token, c.words[w], arg)) return false;
      if (placeholder(token)) c.args.push_back(std::move(arg));
      ++w;
    }
    return w == c.words.size();
  }

  // The row a line runs, or -1 with the reason in why.
  static int find(C& c, std::string& why) {
    // Needs at least one word in c. The first matching row wins; otherwise the patterns with the
    // same first word form the message, so "key press A" gives "expected: key down KEY | key up
    // KEY | key tap KEY".
    const auto& rows = table();
    std::string usages;
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string_view p = rows[i].pattern;
      if (p.substr(0, p.find(' ')) != c.words[0]) continue;
      if (match(rows[i], c)) return static_cast<int>(i);
      if (!usages.empty()) usages += " | ";
      usages += p;
    }
    if (usages.empty())
      why = "unknown command '" + c.words[0] + "'";
    else
      why = std::string("expected: ") + usages;
    return -1;
  }
};

bool ScriptRunner::load(const std::string& path) {
  std::error_code ec;
  // The error code makes a path that can't be examined give false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::fprintf(stderr, "%s: not a script file\n", path.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the script\n", path.c_str());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), path);
}

// Replaces the command list and starts from its beginning. A bad line leaves the commands before
// it stored, so a runner whose parse returned false must not be ticked.
bool ScriptRunner::parse(const std::string& text, const std::string& sourceName) {
  source_ = sourceName;
  commands_.clear();
  next_ = 0;
  // Sized here, so that the presses a script makes in a running race cost it no heap.
  keysToRelease_.reserve(8);
  pointersToRelease_.reserve(8);
  pointerPositions_.reserve(16);
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Blank and comment lines count too, so the numbers in messages agree with the script.
    ++number;
    const size_t hash = line.find('#');
    // The first '#' cuts the line wherever it stands, so no argument can contain one. The split at
    // white space below also swallows the carriage return of a Windows line ending.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    Command c;
    c.line = number;
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty()) continue;
    std::string why;
    c.row = ScriptCommands::find(c, why);
    if (c.row < 0) {
      std::fprintf(stderr, "%s:%d: malformed line '%s': %s\n", source_.c_str(), number,
                   line.c_str(), why.c_str());
      return false;
    }
    commands_.push_back(std::move(c));
  }
  return true;
}

void ScriptRunner::fail(const Command& c, const std::string& message) {
  std::string text;
  for (const auto& w : c.words) text += (text.empty() ? "" : " ") + w;
  std::fprintf(stderr, "%s:%d: %s (in '%s')\n", source_.c_str(), c.line, message.c_str(),
               text.c_str());
  Log::error("script %s:%d: %s", source_.c_str(), c.line, message.c_str());
  // Makes finished() true and ends the loop in tick. The list is not cleared, because c refers to
  // one of its elements.
  next_ = commands_.size();
  engine_.requestQuit(2);
}

// jsonValue goes in as it stands, so text must pass through quote first. An empty name leaves its
// field out.
void ScriptRunner::print(const char* what, const std::string& name, const std::string& jsonValue) {
  std::string line = "{\"t\":" + number(Time::time) + ",\"print\":" + quote(what);
  if (!name.empty()) line += ",\"name\":" + quote(name);
  line += ",\"value\":" + jsonValue + "}\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

// On a 960x540 screen (400, 300) becomes (200, 150).
Vec2 ScriptRunner::toScreen(Vec2 r) const {
  return {r.x * static_cast<float>(Screen::width) / 1920.0f,
          r.y * static_cast<float>(Screen::height) / 1080.0f};
}

// A pointer that was never placed reads as (0, 0).
Vec2 ScriptRunner::pointerPosition(int id) const {
  for (auto& [pid, pos] : pointerPositions_)
    if (pid == id) return pos;
  return Vec2(0.0f);
}

// Keeps one entry per id. Lifting a pointer doesn't remove it, so its last position can still be
// read.
void ScriptRunner::placePointer(int id, Vec2 p) {
  for (auto& [pid, pos] : pointerPositions_)
    if (pid == id) {
      pos = p;
      return;
    }
  pointerPositions_.emplace_back(id, p);
}

// Active objects in both scenes come before inactive ones, so an active persistent object wins
// over a hidden one of the same name in the active scene. Null is returned only after fail has
// ended the script.
GameObject* ScriptRunner::findObject(const Command& c, const std::string& name, bool activeOnly) {
  GameObject* found = nullptr;
  if (Scene* s = SceneManager::activeScene()) found = s->find(name, true);
  if (!found) found = SceneManager::persistentScene().find(name, true);
  if (!found && !activeOnly) {
    if (Scene* s = SceneManager::activeScene()) found = s->find(name, false);
    if (!found) found = SceneManager::persistentScene().find(name, false);
  }
  if (!found) fail(c, "unknown object '" + name + "'");
  return found;
}

// Releases go first, so a press from the last tick is lifted before a new command can press again.
// Drags come before the wait checks, so they keep moving while the script waits.
void ScriptRunner::tick() {
  // Work carried over from earlier frames: taps release, drags move.
  for (const auto& k : keysToRelease_) Input::injectKey(k.c_str(), false);
  keysToRelease_.clear();
  for (int id : pointersToRelease_) Input::injectPointer(id, PointerPhase::Up, pointerPosition(id));
  pointersToRelease_.clear();
  for (size_t i = 0; i < drags_.size();) {
    Drag& d = drags_[i];
    d.elapsed += Time::unscaledDeltaTime;
    // With 0.25 s frames a 1 s drag stands at 0.25, 0.5, 0.75 and 1 of its offset and is dropped
    // on the fourth tick. A drag of 0 seconds jumps to its end at once, without dividing by zero.
    const float t = d.seconds > 0 ? math::clamp01(d.elapsed / d.seconds) : 1.0f;
    const Vec2 p = d.from + d.delta * t;
    for (auto& [pid, pos] : pointerPositions_)
      if (pid == d.id) pos = p;
    Input::injectPointer(d.id, PointerPhase::Move, p);
    if (t >= 1.0f)
      drags_.erase(drags_.begin() + static_cast<long>(i));
    else
      ++i;
  }

  if (framesLeft_ > 0 && --framesLeft_ > 0) return;
  // A negative waitUntil_ means no wait. The tolerance keeps a tiny rounding difference from
  // costing one more frame.
  if (waitUntil_ >= 0 && Time::unscaledTime + 1e-9 < waitUntil_) return;
  waitUntil_ = -1;
  while (next_ < commands_.size() && !engine_.quitRequested()) {
    // next_ moves on before the command runs, so one that returns false isn't run again when the
    // next tick resumes.
    const Command& c = commands_[next_++];
    if (!execute(c)) return;
  }
}

bool ScriptRunner::execute(const Command& c) {
  const auto& rows = ScriptCommands::table();
  // A row index outside the table counts as done, and the script goes on.
  if (c.row < 0 || static_cast<size_t>(c.row) >= rows.size()) return true;
  return rows[static_cast<size_t>(c.row)].run(*this, c);
}

}  // namespace dg
