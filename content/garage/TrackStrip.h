#pragma once
// The garage's track strip: every track's picture with its name and the selected car's best
// time, a frame on the chosen one. Two pictures fit the strip; with more, it scrolls (a drag
// across it, or choosing a track beyond its edge), and a row of dots shows where it stands.
#include "engine/core/Math.h"

namespace dg {
class Scene;
class Transform;
}  // namespace dg
class MenuController;

namespace content {

/// Builds the strip under `root` (the garage's canvas) and hands the menu its track order and
/// pictures.
void buildTrackStrip(dg::Scene& scene, dg::Transform* root, MenuController* menu);

/// Where the strip's window starts so that `selected` is in view, moving as little as it can
/// from `first`: with `visible` of `count` tracks shown.
int stripWindowStart(int first, int selected, int visible, int count);

}  // namespace content
