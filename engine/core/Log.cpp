/*
 * Formats printf-style messages in a stack buffer and passes the text to stderr, when enabled, and
 * then to the sinks in the order they were added. The info, warning and error calls go through
 * vwrite into write, which also accepts ready text directly. Ids count upward, so removeSink stops
 * at the first match.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace dg {
namespace {
struct SinkEntry {
  int id;
  Log::Sink sink;
};
std::vector<SinkEntry>& sinks() {
  static std::vector<SinkEntry> s;
  return s;
}
int gNextSink = 1;
bool gStderr = true;

void vwrite(LogLevel level, const char* fmt, va_list args) {
  // Longer messages are cut to 2047 bytes plus the terminator.
  char buffer[2048];
  std::vsnprintf(buffer, sizeof buffer, fmt, args);
  Log::write(level, buffer);
}
}  // namespace

const char* Log::levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log::write(LogLevel level, const char* text) {
  if (gStderr) std::fprintf(stderr, "[%s] %s\n", levelName(level), text);
  for (auto& s : sinks()) s.sink(level, text);
}

// A macro because va_start must run inside the variadic function itself, naming its last fixed
// parameter, fmt.
#define DG_LOG_BODY(level)  \
  va_list args;             \
  va_start(args, fmt);      \
  vwrite(level, fmt, args); \
  va_end(args)

void Log::info(const char* fmt, ...) {
  DG_LOG_BODY(LogLevel::Info);
}
void Log::warning(const char* fmt, ...) {
  DG_LOG_BODY(LogLevel::Warning);
}
void Log::error(const char* fmt, ...) {
  DG_LOG_BODY(LogLevel::Error);
}

int Log::addSink(Sink sink) {
  sinks().push_back({gNextSink, std::move(sink)});
  return gNextSink++;
}

void Log::removeSink(int id) {
  auto& s = sinks();
  for (auto it = s.begin(); it != s.end(); ++it) {
    if (it->id == id) {
      s.erase(it);
      return;
    }
  }
}

void Log::setStderr(bool on) {
  gStderr = on;
}

}  // namespace dg
