#pragma once
#include <functional>

namespace dg {

enum class LogLevel { Info, Warning, Error };

/// The engine log. Messages are printf-formatted into a fixed buffer (no heap use) and handed to
/// every sink. Main thread only.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const char* text)>;

  static void info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static void write(LogLevel level, const char* text);

  /// Adds a sink; returns its id for removeSink.
  static int addSink(Sink sink);
  static void removeSink(int id);
  /// Turns the default stderr sink on or off (tests silence it).
  static void setStderr(bool on);
  static const char* levelName(LogLevel level);
};

}  // namespace dg
