/*
 * Parses number text by walking it character by character and refusing it at the first one that
 * doesn't fit. int32 and float32 narrow the results of integer and finite after a range check. On
 * failure the functions return false and leave out untouched, so a caller may keep a default
 * there.
 */
#include "engine/core/Parse.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace dg::parse {
namespace {

bool digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool integer(std::string_view s, int64_t lo, int64_t hi, int64_t& out) {
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  if (i == s.size()) return false;
  // Accumulate as a negative number: its range holds the most negative value as well.
  int64_t v = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  for (; i < s.size(); ++i) {
    if (!digit(s[i])) return false;
    const int d = s[i] - '0';
    // Tested before multiplying, as signed overflow is undefined. Division truncates towards zero,
    // so the limit is exact: after -922337203685477580 a digit 8 still fits and a 9 is refused.
    if (v < (kMin + d) / 10) return false;
    v = v * 10 - d;
  }
  if (!negative) {
    // The most negative value has no positive counterpart, so it can't be negated.
    if (v == kMin) return false;
    v = -v;
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool int32(std::string_view s, int& out) {
  int64_t v = 0;
  if (!integer(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
    return false;
  out = static_cast<int>(v);
  return true;
}

bool finite(std::string_view s, double& out) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t mantissa = 0;
  while (i < s.size() && digit(s[i])) ++i, ++mantissa;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && digit(s[i])) ++i, ++mantissa;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "." and "-" do not.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && digit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  if (i != s.size()) return false;
  const std::string copy(s);  // strtod needs the terminator
  const double v = std::strtod(copy.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool float32(std::string_view s, float& out) {
  double v = 0;
  if (!finite(s, v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace dg::parse
