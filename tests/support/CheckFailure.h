#pragma once
// Failed engine checks (DG_ASSERT) throw in the test binaries (see TestMain.cpp); this catches
// the one a call is expected to fail, so a test can go on and look at the state it left.
#include <stdexcept>
#include <string>

namespace dgtest {

/// Runs f; returns the message of the engine check it failed, or "" when every check held.
template <class F>
std::string failedCheck(F&& f) {
  try {
    f();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return {};
}

}  // namespace dgtest
