/*
 * Draws the driving data of each BotFindDestination in the active scene, read afresh on every call
 * of drawBots. installBotDebugLines hands that function to DebugDraw as a source.
 */
#include "content/bots/BotDebugLines.h"

#include <vector>

#include "Assets/BotFindDestination.h"
#include "Assets/BotReboundingState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/UiDrawList.h"

namespace content {
namespace {

constexpr float kLift = 0.25f;  // metres

void drawBots() {
  dg::Scene* scene = dg::SceneManager::activeScene();
  if (!scene) return;
  // One colour per bot, so crossing lines stay apart.
  const uint32_t lineColours[] = {dg::packRgba(1.0f, 0.3f, 0.9f, 1.0f),
                                  dg::packRgba(0.2f, 0.9f, 1.0f, 1.0f),
                                  dg::packRgba(1.0f, 0.6f, 0.1f, 1.0f)};
  const uint32_t target = dg::packRgba(1.0f, 1.0f, 1.0f, 1.0f);
  const uint32_t rebound = dg::packRgba(1.0f, 0.15f, 0.1f, 1.0f);
  // Static so the buffers keep their capacity from draw to draw. The pointers of an earlier draw
  // may be stale, so the list is cleared before it is filled.
  static std::vector<BotFindDestination*> drivers;
  static std::vector<dg::Vec3> lifted;
  drivers.clear();
  scene->findAll(drivers);
  size_t n = 0;
  for (BotFindDestination* d : drivers) {
    // Colours go by place in the search result and wrap: a fourth bot (n = 3) gets the first
    // again.
    const uint32_t colour = lineColours[n++ % 3];
    // A little above the road, so the surface does not hide the line.
    lifted.assign(d->smoothPath.begin(), d->smoothPath.end());
    for (dg::Vec3& p : lifted) p.y += kLift;
    dg::DebugDraw::polyline(lifted, colour, true);
    for (const dg::Vec3& p : d->controlPoints())
      dg::DebugDraw::line(p, p + dg::Vec3(0.0f, 1.5f, 0.0f), colour);
    // A negative index turns into a huge one and fails the check below. lifted still mirrors
    // smoothPath here, point for point, so this must come before the rebound path overwrites it.
    const size_t i = static_cast<size_t>(d->smoothIndex);
    if (i < d->smoothPath.size()) dg::DebugDraw::line(d->transform().position(), lifted[i], target);
    if (auto* r = d->gameObject().getComponent<BotReboundingState>(); r && r->enabled()) {
      lifted.assign(r->reboundPathPoints.begin(), r->reboundPathPoints.end());
      for (dg::Vec3& p : lifted) p.y += kLift;
      dg::DebugDraw::polyline(lifted, rebound);
    }
  }
}

}  // namespace

void installBotDebugLines() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  dg::DebugDraw::addSource(drawBots);
}

}  // namespace content
