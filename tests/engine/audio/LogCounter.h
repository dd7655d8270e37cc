#pragma once
// Counts engine log lines by level while in scope.
#include "engine/core/Log.h"

namespace dg::test {

struct LogCounter {
  int warnings = 0;
  int errors = 0;
  int id;
  LogCounter()
      : id(Log::addSink([this](LogLevel level, const char*) {
          if (level == LogLevel::Warning) ++warnings;
          if (level == LogLevel::Error) ++errors;
        })) {}
  ~LogCounter() { Log::removeSink(id); }
  LogCounter(const LogCounter&) = delete;
  LogCounter& operator=(const LogCounter&) = delete;
  int lines() const { return warnings + errors; }
};

}  // namespace dg::test
