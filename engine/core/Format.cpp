#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dg {

namespace {
bool readsBack(const char* text, double v, bool single) {
  const double back = std::strtod(text, nullptr);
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

char* groupThousands(char* out, std::size_t size, int64_t v) {
  if (!out || size == 0) return out;
  // Digits from the right, a comma before every third; the magnitude as unsigned, so the most
  // negative number has one too.
  char rev[32];
  int n = 0;
  uint64_t m = v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) rev[n++] = ',';
    rev[n++] = static_cast<char>('0' + m % 10);
    m /= 10;
    ++digits;
  } while (m > 0);
  if (v < 0) rev[n++] = '-';
  std::size_t w = 0;
  while (n > 0 && w + 1 < size) out[w++] = rev[--n];
  out[w] = '\0';
  return out;
}

std::string groupedThousands(int64_t v) {
  char buf[32];
  return groupThousands(buf, sizeof buf, v);
}

}  // namespace dg
