#pragma once
// Cheap checks that stay in every build. The handler is replaceable so tests can turn a failed
// check into a test failure instead of an abort.

namespace dg {

using AssertHandler = void (*)(const char* expr, const char* msg, const char* file, int line);

/// Installs the handler for failed checks; nullptr restores the default (print and abort).
void setAssertHandler(AssertHandler handler);
[[noreturn]] void assertFailed(const char* expr, const char* msg, const char* file, int line);

}  // namespace dg

#define DG_ASSERT(cond, msg)                                         \
  do {                                                               \
    if (!(cond)) ::dg::assertFailed(#cond, msg, __FILE__, __LINE__); \
  } while (0)
