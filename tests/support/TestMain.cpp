// Shared main for every test binary: failed engine checks become test failures, the log stays
// quiet unless a test asks for it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace {
void throwingAssert(const char* expr, const char* msg, const char* file, int line) {
  throw std::logic_error(std::string(file) + ":" + std::to_string(line) + ": " + expr + " (" + msg + ")");
}
}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  dg::setAssertHandler(throwingAssert);
  dg::Log::setStderr(false);
  return RUN_ALL_TESTS();
}
