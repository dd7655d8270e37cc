#pragma once
// Checks for programmer errors (a non-finite mass, step or force, a broken invariant): never for
// outside data, which is repaired and logged where it comes in (files, the store, scripts, the
// command line). DG_ASSERT is cheap and stays in every build; DG_VALIDATE_ASSERT guards the
// expensive invariants and only exists in builds configured with -DDG_VALIDATE=ON (the test
// build). The handler is replaceable so tests can turn a failed check into a test failure
// instead of an abort.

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

#ifdef DG_VALIDATE
#define DG_VALIDATE_ASSERT(cond, msg) DG_ASSERT(cond, msg)
#else
#define DG_VALIDATE_ASSERT(cond, msg) \
  do {                                \
    (void)sizeof(cond);               \
  } while (0)
#endif

namespace dg {
/// True in builds with the validation tier (DG_VALIDATE).
#ifdef DG_VALIDATE
inline constexpr bool kValidate = true;
#else
inline constexpr bool kValidate = false;
#endif
}  // namespace dg
