/*
 * Checks number-to-text conversion from both ends: the exact text, and that parsing it gives the
 * same number back. Finite values run through a table; NaN, infinity and appending are checked
 * separately.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using dg::DecimalStyle;

TEST(ShortestDecimal, FewestDigitsThatReadBackInEitherStyle) {
  struct Case {
    double v;
    // True when v was widened from a float: 27.3f arrives as about 27.2999992, yet must print as
    // 27.3.
    bool single;
    DecimalStyle style;
    const char* text;
  };
  const Case cases[] = {
      {4676 / 100.0, false, DecimalStyle::General, "46.76"},
      {27.3f, true, DecimalStyle::General, "27.3"},  // the float's digits, not the double's
      {0.1 + 0.2, false, DecimalStyle::General, "0.30000000000000004"},
      {1e20, false, DecimalStyle::General, "1e+20"},
      {1500.0f, true, DecimalStyle::Fixed, "1500"},
      {0.25f, true, DecimalStyle::Fixed, "0.25"},
      {27.3f, true, DecimalStyle::Fixed, "27.3"},
      {-750.0f, true, DecimalStyle::Fixed, "-750"},
      {1e-5f, true, DecimalStyle::Fixed, "0.00001"},  // no exponent on a readout
  };
  for (const Case& c : cases) {
    const std::string text = dg::shortestDecimal(c.v, c.single, c.style, "?");
    EXPECT_EQ(text, c.text) << c.v;
    const double back = std::strtod(text.c_str(), nullptr);
    // Narrow both sides first: "27.3" parses to a double that differs from the widened 27.3f and
    // equals it only as a float.
    if (c.single)
      EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.v)) << text;
    else
      EXPECT_EQ(back, c.v) << text;
  }
}

TEST(ShortestDecimal, NotFiniteGivesTheCallersWord) {
  const double inf = std::numeric_limits<double>::infinity();
  for (DecimalStyle style : {DecimalStyle::General, DecimalStyle::Fixed}) {
    EXPECT_EQ(dg::shortestDecimal(std::nan(""), true, style, "null"), "null");
    // The caller's word replaces the whole result, so negative infinity leaves no minus sign.
    EXPECT_EQ(dg::shortestDecimal(-inf, false, style, "0"), "0");
  }
  // Text already in the string must survive the append.
  std::string out = "x=";
  dg::appendShortestDecimal(out, 0.5, false, DecimalStyle::General, "null");
  EXPECT_EQ(out, "x=0.5");
}

}  // namespace
