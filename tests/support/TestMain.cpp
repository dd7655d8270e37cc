// Shared main for every test binary: failed engine checks become test failures, the log stays
// quiet unless a test asks for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace {
void throwingAssert(const char* expr, const char* msg, const char* file, int line) {
  throw std::logic_error(std::string(file) + ":" + std::to_string(line) + ": " + expr + " (" + msg +
                         ")");
}
}  // namespace

// GL drivers keep a few allocations for the life of the process; they are not ours to free.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

int main(int argc, char** argv) {
  // Tests render offscreen and play to SDL's silent dummy output unless told otherwise.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  dg::setAssertHandler(throwingAssert);
  dg::Log::setStderr(std::getenv("DG_TEST_LOG") != nullptr);
  return RUN_ALL_TESTS();
}
