#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace dg {

/// One field of an event line: a key and a number, text or flag.
struct EventField {
  enum class Kind : uint8_t { Int, Float, Text, Bool, Vec3 };
  const char* key;
  Kind kind;
  int64_t i = 0;
  double f = 0;
  std::string_view s;
  bool b = false;
  float v[3] = {0.0f, 0.0f, 0.0f};
  EventField(const char* k, int v) : key(k), kind(Kind::Int), i(v) {}
  EventField(const char* k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
  EventField(const char* k, double v) : key(k), kind(Kind::Float), f(v) {}
  EventField(const char* k, float v) : key(k), kind(Kind::Float), f(v) {}
  EventField(const char* k, const char* v) : key(k), kind(Kind::Text), s(v) {}
  EventField(const char* k, std::string_view v) : key(k), kind(Kind::Text), s(v) {}
  EventField(const char* k, bool v) : key(k), kind(Kind::Bool), b(v) {}
  /// A point, written as [x,y,z].
  EventField(const char* k, float x, float y, float z) : key(k), kind(Kind::Vec3), v{x, y, z} {}
};

/// The --events file: one JSON object per line, {"t": game seconds, "event": name, ...fields}.
/// Every log line goes there too. Writing is a no-op while no file is open. Main thread only.
class Events {
 public:
  static bool open(const char* path);
  static void close();
  static bool isOpen();
  static void emit(const char* event, std::initializer_list<EventField> fields = {});
  /// Adds a listener that sees every event as its JSON line (tests). Returns an id.
  static int addListener(void (*fn)(const char* jsonLine, void* user), void* user);
  static void removeListener(int id);
};

/// Writes s as a JSON string literal (with quotes) into out; returns the bytes written, at most
/// cap.
size_t jsonQuote(std::string_view s, char* out, size_t cap);

}  // namespace dg
