#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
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
  bool single = false;  ///< f came from a float: written with the digits a float needs
  EventField(const char* k, int v) : key(k), kind(Kind::Int), i(v) {}
  EventField(const char* k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
  EventField(const char* k, double v) : key(k), kind(Kind::Float), f(v) {}
  EventField(const char* k, float v) : key(k), kind(Kind::Float), f(v), single(true) {}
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

/// s as a JSON string literal, quotes included, always valid JSON: control bytes are escaped and
/// bytes that are not UTF-8 become U+FFFD. maxBytes bounds the result; a longer text is cut at a
/// character boundary and still closes its quote.
std::string jsonQuoted(std::string_view s, size_t maxBytes = std::string::npos);
/// v as a JSON number with the given significant digits; "null" when v is not finite.
std::string jsonNumber(double v, int digits = 17);
/// v as the shortest JSON number that reads back as the same double (or, with single, the same
/// float); "null" when v is not finite.
std::string jsonShortest(double v, bool single = false);

}  // namespace dg
