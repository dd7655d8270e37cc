/*
 * Finds the shortest decimal text for a number, mostly by trial: print with growing precision and
 * keep the first text that parses back to the same value. General style does this with %g. Fixed
 * style asks std::to_chars where the library has it and otherwise tries %f.
 */
#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dg {

namespace {
bool readsBack(const char* text, double v, bool single) {
  const double back = std::strtod(text, nullptr);
  // For a float the comparison must narrow first: "0.1" parsed as a double differs from a widened
  // 0.1f.
  return single ? static_cast<float>(back) == static_cast<float>(v) : back == v;
}
}  // namespace

void appendShortestDecimal(std::string& out, double v, bool single, DecimalStyle style,
                           const char* whenNotFinite) {
  if (!std::isfinite(v)) {
    out += whenNotFinite;
    return;
  }
  char buf[352];  // the widest fixed double, 309 digits and a sign, with room to spare
  if (style == DecimalStyle::General) {
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(buf, sizeof buf, "%.*g", digits, v);
      // Seventeen significant digits identify any double, so the last attempt needs no check.
      if (digits == 17 || readsBack(buf, v, single)) break;
    }
    out += buf;
    return;
  }
#if defined(__cpp_lib_to_chars)
  const auto res =
      single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v), std::chars_format::fixed)
             : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (res.ec != std::errc{})
    out += whenNotFinite;
  else
    out.append(buf, res.ptr);
#else
  // No floating-point to_chars in this standard library: the fewest decimals that read back.
  for (int digits = 0; digits < 40; ++digits) {
    // For 0.25 this tries 0, then 0.2, then stops at 0.25.
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    if (readsBack(buf, v, single)) break;
  }
  out += buf;
#endif
}

std::string shortestDecimal(double v, bool single, DecimalStyle style, const char* whenNotFinite) {
  std::string out;
  appendShortestDecimal(out, v, single, style, whenNotFinite);
  return out;
}

}  // namespace dg
