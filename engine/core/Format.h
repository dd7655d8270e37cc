#pragma once
#include <string>

namespace dg {

/// How shortestDecimal writes a number.
enum class DecimalStyle {
  General,  ///< as printf's %g: 46.76, 1e+20 (what the event log and JSON use)
  Fixed,    ///< never an exponent: 1500, 0.25 (what on-screen readouts use)
};

/// v with the fewest digits that read back as the same double (or, with single, as the same
/// float): 46.76, not 46.759999999999998. A value that is not finite gives whenNotFinite.
/// Thread-safe.
std::string shortestDecimal(double v, bool single, DecimalStyle style, const char* whenNotFinite);
/// The same, appended to out (no heap use beyond out's own growth).
void appendShortestDecimal(std::string& out, double v, bool single, DecimalStyle style,
                           const char* whenNotFinite);

}  // namespace dg
