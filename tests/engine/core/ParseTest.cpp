// Numbers from outside (command line, scripts, files) are read strictly and never wrapped.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Parse.h"

namespace {

// The range is lopsided: -2147483648 is accepted while 2147483648 is not. Reading the digits into
// an int and negating afterwards would overflow on the lowest value.
TEST(Parse, Int32TakesPlainDecimalWithinRange) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},
      {"-17", true, -17},
      {"2147483647", true, std::numeric_limits<int>::max()},
      {"-2147483648", true, std::numeric_limits<int>::min()},
      {"007", true, 7},
      {"2147483648", false, 0},     // one past the top: refused, not wrapped
      {"4294967296", false, 0},     // would wrap to 0
      {"1099511627781", false, 0},  // 2^40 + 5 would wrap to 5
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"+5", false, 0},
      {" 5", false, 0},
      {"5 ", false, 0},
      {"5x", false, 0},
      {"0x10", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects 12345, so a write made before a refusal would show.
    int v = 12345;
    EXPECT_EQ(dg::parse::int32(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text << ": a refused text leaves the value alone";
  }
}

// Digits may stand on either side of the point, but there must be at least one, and an exponent
// needs its own. 1e39 is the one row where the two types differ: it exceeds the float maximum of
// about 3.4e38 but fits a double.
TEST(Parse, FloatsAreFiniteDecimalAndFitTheirType) {
  struct Case {
    const char* text;
    bool asDouble, asFloat;
  } cases[] = {
      {"1.5", true, true},     {"-0.25", true, true},  {".5", true, true},
      {"5.", true, true},      {"1e3", true, true},    {"2.5E-3", true, true},
      {"1e39", true, false},  // beyond a 32-bit float
      {"1e309", false, false}, {"inf", false, false},  {"nan", false, false},
      {"0x1p3", false, false}, {"1.5s", false, false}, {" 1", false, false},
      {"1 ", false, false},    {"+1", false, false},   {".", false, false},
      {"1e", false, false},    {"e5", false, false},   {"", false, false},
  };
  for (const Case& c : cases) {
    double d = 0;
    float f = 0;
    // Both readers get every text; only acceptance is compared here, not the value read.
    EXPECT_EQ(dg::parse::finite(c.text, d), c.asDouble) << c.text;
    EXPECT_EQ(dg::parse::float32(c.text, f), c.asFloat) << c.text;
  }
}

}  // namespace
