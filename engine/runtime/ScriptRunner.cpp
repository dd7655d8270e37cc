#include "engine/runtime/ScriptRunner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace dg {
namespace {

bool isNumber(const std::string& s, bool integer) {
  if (s.empty()) return false;
  char* end = nullptr;
  if (integer)
    std::strtol(s.c_str(), &end, 10);
  else
    std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

std::string quote(const std::string& s) {
  std::string out(s.size() * 2 + 8, '\0');
  out.resize(jsonQuote(s, out.data(), out.size()));
  return out;
}

std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The shape each command must have: its words after the command name.
bool wellFormed(const std::vector<std::string>& w, std::string& why) {
  const std::string& c = w[0];
  const size_t n = w.size();
  auto need = [&](bool ok, const char* usage) {
    if (!ok) why = std::string("expected: ") + usage;
    return ok;
  };
  if (c == "wait")
    return need(n == 2 && isNumber(w[1], false) && std::strtod(w[1].c_str(), nullptr) >= 0,
                "wait SECONDS");
  if (c == "frames") return need(n == 2 && isNumber(w[1], true), "frames N");
  if (c == "key")
    return need(n == 3 && (w[1] == "down" || w[1] == "up" || w[1] == "tap"), "key down|up|tap KEY");
  if (c == "tap") return need(n == 2, "tap NAME");
  if (c == "hold")
    return need((n == 2 || n == 3) && (n == 2 || isNumber(w[2], true)), "hold NAME [ID]");
  if (c == "release") return need(n == 1 || (n == 2 && isNumber(w[1], true)), "release [ID]");
  if (c == "drag")
    return need(n == 5 && isNumber(w[1], true) && isNumber(w[2], false) && isNumber(w[3], false) &&
                    isNumber(w[4], false),
                "drag ID DX DY SECONDS");
  if (c == "pointer")
    return need(n == 5 && (w[1] == "down" || w[1] == "move" || w[1] == "up") &&
                    isNumber(w[2], true) && isNumber(w[3], false) && isNumber(w[4], false),
                "pointer down|move|up ID X Y");
  if (c == "set")
    return need(
        n == 5 && w[1] == "prefs" &&
            ((w[3] == "int" && isNumber(w[4], true)) || (w[3] == "float" && isNumber(w[4], false))),
        "set prefs KEY int|float VALUE");
  if (c == "print") {
    if (n >= 2 && w[1] == "prefs")
      return need(n == 4 && (w[3] == "int" || w[3] == "float"), "print prefs KEY int|float");
    if (n >= 2 && (w[1] == "text" || w[1] == "active" || w[1] == "position" || w[1] == "speed"))
      return need(n == 3, "print text|active|position|speed NAME");
    return need(n == 2 && (w[1] == "scene" || w[1] == "timescale" || w[1] == "racetime"),
                "print prefs|text|active|position|speed|scene|timescale|racetime ...");
  }
  if (c == "screenshot") return need(n == 2, "screenshot FILE");
  if (c == "quit") return need(n == 1, "quit");
  why = "unknown command '" + c + "'";
  return false;
}

}  // namespace

bool ScriptRunner::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read the script\n", path.c_str());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), path);
}

bool ScriptRunner::parse(const std::string& text, const std::string& sourceName) {
  source_ = sourceName;
  commands_.clear();
  next_ = 0;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    Command c;
    c.line = number;
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty()) continue;
    std::string why;
    if (!wellFormed(c.words, why)) {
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
  next_ = commands_.size();
  engine_.requestQuit(2);
}

void ScriptRunner::print(const char* what, const std::string& name, const std::string& jsonValue) {
  std::string line = "{\"t\":" + number(Time::time) + ",\"print\":" + quote(what);
  if (!name.empty()) line += ",\"name\":" + quote(name);
  line += ",\"value\":" + jsonValue + "}\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

Vec2 ScriptRunner::toScreen(Vec2 r) const {
  return {r.x * static_cast<float>(Screen::width) / 1920.0f,
          r.y * static_cast<float>(Screen::height) / 1080.0f};
}

Vec2 ScriptRunner::pointerPosition(int id) const {
  for (auto& [pid, pos] : pointerPositions_)
    if (pid == id) return pos;
  return Vec2(0.0f);
}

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

void ScriptRunner::tick() {
  // Work carried over from earlier frames: taps release, drags move.
  for (const auto& k : keysToRelease_) Input::injectKey(k.c_str(), false);
  keysToRelease_.clear();
  for (int id : pointersToRelease_) Input::injectPointer(id, PointerPhase::Up, pointerPosition(id));
  pointersToRelease_.clear();
  for (size_t i = 0; i < drags_.size();) {
    Drag& d = drags_[i];
    d.elapsed += Time::unscaledDeltaTime;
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
  if (waitUntil_ >= 0 && Time::unscaledTime + 1e-9 < waitUntil_) return;
  waitUntil_ = -1;
  while (next_ < commands_.size() && !engine_.quitRequested()) {
    const Command& c = commands_[next_++];
    if (!execute(c)) return;
  }
}

bool ScriptRunner::execute(const Command& c) {
  const auto& w = c.words;
  const std::string& cmd = w[0];
  if (cmd == "wait") {
    waitUntil_ = Time::unscaledTime + std::strtod(w[1].c_str(), nullptr);
    return false;
  }
  if (cmd == "frames") {
    framesLeft_ = std::strtol(w[1].c_str(), nullptr, 10);
    return framesLeft_ <= 0;
  }
  if (cmd == "key") {
    if (w[1] == "down" || w[1] == "tap") Input::injectKey(w[2].c_str(), true);
    if (w[1] == "up") Input::injectKey(w[2].c_str(), false);
    if (w[1] == "tap") {
      // The key is up again on the next frame, before the next command runs.
      keysToRelease_.push_back(w[2]);
      framesLeft_ = 1;
      return false;
    }
    return true;
  }
  if (cmd == "tap" || cmd == "hold") {
    GameObject* obj = findObject(c, w[1]);
    if (!obj) return false;
    Vec2 centre;
    if (!UiSystem::screenCenterOf(obj, centre)) {
      fail(c, "'" + w[1] + "' is not a UI object");
      return false;
    }
    const int id = cmd == "hold" && w.size() == 3
                       ? static_cast<int>(std::strtol(w[2].c_str(), nullptr, 10))
                       : 0;
    bool known = false;
    for (auto& [pid, pos] : pointerPositions_)
      if (pid == id) {
        pos = centre;
        known = true;
      }
    if (!known) pointerPositions_.emplace_back(id, centre);
    Input::injectPointer(id, PointerPhase::Down, centre);
    if (cmd == "tap") {
      // Up on the next frame, before the next command: taps in a row are separate presses.
      pointersToRelease_.push_back(id);
      framesLeft_ = 1;
      return false;
    }
    return true;
  }
  if (cmd == "release") {
    const int id = w.size() == 2 ? static_cast<int>(std::strtol(w[1].c_str(), nullptr, 10)) : 0;
    Input::injectPointer(id, PointerPhase::Up, pointerPosition(id));
    return true;
  }
  if (cmd == "drag") {
    const int id = static_cast<int>(std::strtol(w[1].c_str(), nullptr, 10));
    const Vec2 delta =
        toScreen(Vec2(std::strtof(w[2].c_str(), nullptr), std::strtof(w[3].c_str(), nullptr)));
    drags_.push_back({id, pointerPosition(id), delta, std::strtof(w[4].c_str(), nullptr), 0.0f});
    return true;
  }
  if (cmd == "pointer") {
    const int id = static_cast<int>(std::strtol(w[2].c_str(), nullptr, 10));
    const Vec2 p =
        toScreen(Vec2(std::strtof(w[3].c_str(), nullptr), std::strtof(w[4].c_str(), nullptr)));
    const PointerPhase phase = w[1] == "down" ? PointerPhase::Down
                               : w[1] == "up" ? PointerPhase::Up
                                              : PointerPhase::Move;
    bool known = false;
    for (auto& [pid, pos] : pointerPositions_)
      if (pid == id) {
        pos = p;
        known = true;
      }
    if (!known) pointerPositions_.emplace_back(id, p);
    Input::injectPointer(id, phase, p);
    return true;
  }
  if (cmd == "set") {
    if (w[3] == "int")
      Prefs::setInt(w[2], static_cast<int>(std::strtol(w[4].c_str(), nullptr, 10)));
    else
      Prefs::setFloat(w[2], std::strtof(w[4].c_str(), nullptr));
    return true;
  }
  if (cmd == "print") {
    const std::string& what = w[1];
    if (what == "prefs") {
      if (w[3] == "int")
        print("prefs", w[2], std::to_string(Prefs::getInt(w[2], 0)));
      else
        print("prefs", w[2], number(Prefs::getFloat(w[2], 0.0f)));
      return true;
    }
    if (what == "scene") {
      Scene* s = SceneManager::activeScene();
      print("scene", "", std::to_string(s ? s->buildIndex() : -1));
      return true;
    }
    if (what == "timescale") {
      print("timescale", "", number(Time::timeScale));
      return true;
    }
    if (what == "racetime") {
      print("racetime", "", number(raceTimeSource ? raceTimeSource() : -1.0));
      return true;
    }
    GameObject* obj = findObject(c, w[2], what != "active");
    if (!obj) return false;
    if (what == "active") {
      print("active", w[2], obj->activeInHierarchy() ? "true" : "false");
    } else if (what == "position") {
      const Vec3 p = obj->transform().position();
      print("position", w[2], "[" + number(p.x) + "," + number(p.y) + "," + number(p.z) + "]");
    } else if (what == "text") {
      Text* t = obj->getComponent<Text>();
      if (!t) t = obj->getComponentInChildren<Text>();
      if (!t) {
        fail(c, "'" + w[2] + "' has no text");
        return false;
      }
      print("text", w[2], quote(t->text()));
    } else if (what == "speed") {
      Rigidbody* rb = obj->getComponent<Rigidbody>();
      if (!rb) {
        fail(c, "'" + w[2] + "' has no rigid body");
        return false;
      }
      print("speed", w[2], number(glm::length(rb->velocity())));
    }
    return true;
  }
  if (cmd == "screenshot") {
    engine_.screenshot(w[1]);
    return true;
  }
  if (cmd == "quit") {
    engine_.requestQuit(0);
    return false;
  }
  return true;
}

}  // namespace dg
