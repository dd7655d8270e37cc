#include "engine/core/Events.h"

#include <cstdio>
#include <vector>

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
  bool inEmit = false;
};
State& st() {
  static State s;
  return s;
}

bool active() {
  return st().file || !st().listeners.empty();
}

struct Writer {
  char buf[4096];
  size_t n = 0;
  void put(const char* s, size_t len) {
    for (size_t i = 0; i < len && n < sizeof buf - 2; ++i) buf[n++] = s[i];
  }
  void put(const char* s) {
    while (*s && n < sizeof buf - 2) buf[n++] = *s++;
  }
  void quoted(std::string_view s) { n += jsonQuote(s, buf + n, sizeof buf - 2 - n); }
  void number(double v) {
    char tmp[64];
    const int len = std::snprintf(tmp, sizeof tmp, "%.17g", v);
    put(tmp, static_cast<size_t>(len));
  }
  void integer(int64_t v) {
    char tmp[32];
    const int len = std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
    put(tmp, static_cast<size_t>(len));
  }
};

void installLogSink() {
  if (st().logSink) return;
  st().logSink = Log::addSink([](LogLevel level, const char* text) {
    if (!active() || st().inEmit) return;
    Events::emit("log", {{"level", Log::levelName(level)}, {"text", text}});
  });
}
}  // namespace

size_t jsonQuote(std::string_view s, char* out, size_t cap) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n < cap) out[n++] = c;
  };
  put('"');
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        put('\\');
        put('"');
        break;
      case '\\':
        put('\\');
        put('\\');
        break;
      case '\n':
        put('\\');
        put('n');
        break;
      case '\r':
        put('\\');
        put('r');
        break;
      case '\t':
        put('\\');
        put('t');
        break;
      default:
        if (c < 0x20) {
          char tmp[8];
          std::snprintf(tmp, sizeof tmp, "\\u%04x", c);
          for (char* p = tmp; *p; ++p) put(*p);
        } else {
          put(static_cast<char>(c));
        }
    }
  }
  put('"');
  return n;
}

bool Events::open(const char* path) {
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
  if (!active()) return;
  Writer w;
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
        w.number(f.f);
        break;
      case EventField::Kind::Text:
        w.quoted(f.s);
        break;
      case EventField::Kind::Bool:
        w.put(f.b ? "true" : "false");
        break;
      case EventField::Kind::Vec3:
        for (int k = 0; k < 3; ++k) {
          // Floats: six digits say all a point in metres has to say.
          char tmp[32];
          const int len = std::snprintf(tmp, sizeof tmp, "%s%.6g", k == 0 ? "[" : ",",
                                        static_cast<double>(f.v[k]));
          w.put(tmp, static_cast<size_t>(len));
        }
        w.put("]");
        break;
    }
  }
  w.put("}");
  w.buf[w.n] = '\0';
  st().inEmit = true;
  if (st().file) {
    std::fputs(w.buf, st().file);
    std::fputc('\n', st().file);
    std::fflush(st().file);
  }
  for (size_t i = 0; i < st().listeners.size(); ++i)
    st().listeners[i].fn(w.buf, st().listeners[i].user);
  st().inEmit = false;
}

int Events::addListener(void (*fn)(const char*, void*), void* user) {
  installLogSink();
  st().listeners.push_back({st().nextId, fn, user});
  return st().nextId++;
}

void Events::removeListener(int id) {
  auto& l = st().listeners;
  for (auto it = l.begin(); it != l.end(); ++it)
    if (it->id == id) {
      l.erase(it);
      return;
    }
}

}  // namespace dg
