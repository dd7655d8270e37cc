/*
 * Reports a failed check to the installed handler first; if that returns, prints it and aborts. A
 * handler that throws skips the abort.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace dg {
namespace {
AssertHandler gHandler = nullptr;
}

void setAssertHandler(AssertHandler handler) {
  gHandler = handler;
}

void assertFailed(const char* expr, const char* msg, const char* file, int line) {
  if (gHandler) gHandler(expr, msg, file, line);
  std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, expr, msg);
  std::abort();
}

}  // namespace dg
