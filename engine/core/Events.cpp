/*
 * Turns game events and log lines into single-line JSON objects and delivers each one to the open
 * file and to the registered listeners. A call to emit formats the whole line first, then writes
 * it out, then calls the listeners in turn. The file, the listener list and the nesting flag sit
 * in one shared state. The first successful open or the first addListener also hooks into the log,
 * whose lines come back through emit as "log" events.
 */
#include "engine/core/Events.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace dg {
namespace {
struct Listener {
  int id;
  void (*fn)(const char*, void*);
  void* user;
};
struct State {
  FILE* file = nullptr;
  std::vector<Listener> listeners;
  int nextId = 1;
  int logSink = 0;
  // Set while a finished line is being delivered; a nested emit and the log sink both look at it.
  bool inEmit = false;
};
// Built on first use, so a call made during another file's static initialisation still finds it
// ready.
State& st() {
  static State s;
  return s;
}

bool active() {
  return st().file || !st().listeners.empty();
}

void appendQuoted(std::string& out, std::string_view s, size_t maxBytes);
void appendShortest(std::string& out, double v, bool single);

// Builds one event line in a buffer kept from line to line, so a running race writes its events
// without touching the heap once the buffer has grown to its longest line.
struct Writer {
  std::string local;
  std::string& buf;
  // An emit made from inside a listener gets its own string, because the outer line in the shared
  // buffer is still being passed to listeners.
  explicit Writer(bool nested) : buf(nested ? local : shared()) { buf.clear(); }
  static std::string& shared() {
    // Room for any usual line from the first one on (a first long log line in a race included).
    static std::string line = [] {
      std::string s;
      s.reserve(1024);
      return s;
    }();
    return line;
  }
  void put(const char* s) { buf += s; }
  void quoted(std::string_view s) { appendQuoted(buf, s, std::string::npos); }
  void number(double v, bool single) { appendShortest(buf, v, single); }
  void integer(int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters and the terminator.
    char tmp[24];
    std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
    buf += tmp;
  }
};

// Length of the UTF-8 sequence starting at s[i], or 0 when the bytes there are not well-formed
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
size_t utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t len = 0;
  unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
  // C0 and C1 are left out because they could only begin overlong forms.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    // The narrowed second byte does the finer checks: E0 80 80 fails here since 80 is below A0,
    // and ED A0 80, a surrogate, fails since A0 is above 9F.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is rejected before its missing bytes are read.
  if (i + len > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return len;
}

// The sink outlives close(); with no file and no listeners it returns early, and a later open
// finds logSink set and adds no second one.
void installLogSink() {
  if (st().logSink) return;
  st().logSink = Log::addSink([](LogLevel level, const char* text) {
    // Without the inEmit test, a listener that logs would trigger a new event from its own log
    // line, and so on without end.
    if (!active() || st().inEmit) return;
    Events::emit("log", {{"level", Log::levelName(level)}, {"text", text}});
  });
}
}  // namespace

namespace {
// Appends to out, so the limit is measured from start and not from the beginning of the string.
// With maxBytes 5, abcdef becomes "abc": after c there are 4 bytes, and d plus the closing quote
// would make 6.
void appendQuoted(std::string& out, std::string_view s, size_t maxBytes) {
  const size_t start = out.size();
  out += '"';
  char unit[8];
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // len counts the input bytes consumed, used the output bytes produced.
    size_t len = 1;
    size_t used = 0;
    switch (c) {
      case '"':
        used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\\""));
        break;
      case '\\':
        used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\\\"));
        break;
      case '\n':
        used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\n"));
        break;
      case '\r':
        used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\r"));
        break;
      case '\t':
        used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\t"));
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\u%04x", c));
        } else if (c < 0x80) {
          unit[0] = static_cast<char>(c);
          used = 1;
        } else if ((len = utf8Length(s, i)) > 0) {
          for (size_t k = 0; k < len; ++k) unit[k] = s[i + k];
          used = len;
        } else {
          // utf8Length has just set len to 0, which would stall the loop. Stepping one byte gives
          // each bad byte its own replacement and lets decoding pick up at the next one.
          len = 1;
          used = static_cast<size_t>(std::snprintf(unit, sizeof unit, "\\ufffd"));
        }
    }
    // Room for the whole unit and the closing quote, or the text stops here.
    if (maxBytes != std::string::npos && out.size() - start + used + 1 > maxBytes) break;
    out.append(unit, used);
    i += len;
  }
  out += '"';
}

void appendShortest(std::string& out, double v, bool single) {
  appendShortestDecimal(out, v, single, DecimalStyle::General, "null");
}
}  // namespace

std::string jsonQuoted(std::string_view s, size_t maxBytes) {
  std::string out;
  appendQuoted(out, s, maxBytes);
  return out;
}

// Always uses the requested precision, so 0.1 at 17 digits prints as 0.10000000000000001 where
// jsonShortest gives 0.1.
std::string jsonNumber(double v, int digits) {
  if (!std::isfinite(v)) return "null";
  char tmp[64];
  std::snprintf(tmp, sizeof tmp, "%.*g", digits, v);
  return tmp;
}

std::string jsonShortest(double v, bool single) {
  std::string out;
  appendShortest(out, v, single);
  return out;
}

bool Events::open(const char* path) {
  // Any earlier file is closed first, and stays closed when the new path cannot be opened.
  close();
  st().file = std::fopen(path, "w");
  if (!st().file) {
    Log::error("cannot write the events file %s", path);
    return false;
  }
  installLogSink();
  return true;
}

void Events::close() {
  if (st().file) std::fclose(st().file);
  st().file = nullptr;
}

bool Events::isOpen() {
  return st().file != nullptr;
}

void Events::emit(const char* event, std::initializer_list<EventField> fields) {
  // Leaves before any formatting, so events cost little while nobody receives them.
  if (!active()) return;
  Writer w(st().inEmit);
  // Game time, rounded to the microsecond so logs compare as text across runs.
  char t[48];
  std::snprintf(t, sizeof t, "{\"t\":%.6f,\"event\":", Time::time);
  w.put(t);
  w.quoted(event);
  for (const EventField& f : fields) {
    w.put(",");
    w.quoted(f.key);
    w.put(":");
    switch (f.kind) {
      case EventField::Kind::Int:
        w.integer(f.i);
        break;
      case EventField::Kind::Float:
        // The single flag matters for widened floats: 0.1f is held as 0.10000000149011612 but is
        // written as 0.1.
        w.number(f.f, f.single);
        break;
      case EventField::Kind::Text:
        w.quoted(f.s);
        break;
      case EventField::Kind::Bool:
        w.put(f.b ? "true" : "false");
        break;
      case EventField::Kind::Vec3:
        // The point (1, 2.5, 0) becomes [1,2.5,0].
        for (int k = 0; k < 3; ++k) {
          // Each coordinate with the digits its float needs.
          w.put(k == 0 ? "[" : ",");
          w.number(static_cast<double>(f.v[k]), true);
        }
        w.put("]");
        break;
    }
  }
  w.put("}");
  st().inEmit = true;
  if (st().file) {
    std::fputs(w.buf.c_str(), st().file);
    std::fputc('\n', st().file);
    // Flushed after each line, so the lines written so far reach the system even if the process
    // dies later.
    std::fflush(st().file);
  }
  // Indexed, with the size read again each round, because a listener may add another and make the
  // vector reallocate; one added here receives the current line too.
  for (size_t i = 0; i < st().listeners.size(); ++i)
    st().listeners[i].fn(w.buf.c_str(), st().listeners[i].user);
  st().inEmit = false;
}

int Events::addListener(void (*fn)(const char*, void*), void* user) {
  installLogSink();
  st().listeners.push_back({st().nextId, fn, user});
  // Ids count up from 1 and a removed one is not handed out again.
  return st().nextId++;
}

void Events::removeListener(int id) {
  auto& l = st().listeners;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->id == id) {
      // Erasing invalidates the iterator, hence the immediate return; an unknown id changes
      // nothing.
      l.erase(it);
      return;
    }
}

}  // namespace dg
