#include "content/Autopilot.h"

namespace content {
void installAutopilot(dg::Engine&) {}
}  // namespace content
