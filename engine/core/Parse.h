#pragma once
#include <cstdint>
#include <string_view>

namespace dg {

/// Strict number parsing for text that comes from outside (command line, scripts, files): the
/// whole text must be the number, in plain decimal, with nothing before or after it. Hex, a
/// leading '+', spaces, "inf" and "nan" are refused; so is a value outside the target's range
/// (it is never wrapped or saturated). Thread-safe.
namespace parse {

/// An optional '-' and decimal digits, within [lo, hi].
[[nodiscard]] bool integer(std::string_view text, int64_t lo, int64_t hi, int64_t& out);
/// A signed 32-bit integer.
[[nodiscard]] bool int32(std::string_view text, int& out);
/// A finite decimal number: [-]digits[.digits][e[+|-]digits] (either side of the point may be
/// empty, not both).
[[nodiscard]] bool finite(std::string_view text, double& out);
/// A finite number that fits a 32-bit float without becoming infinite.
[[nodiscard]] bool float32(std::string_view text, float& out);

}  // namespace parse
}  // namespace dg
