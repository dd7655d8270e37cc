/*
 * Maps world x and z onto the flat map square and moves the icons there every frame. Start makes
 * an icon for each filled bot slot, and FindKonum then places the player and bots through
 * mapPosition, which reads the corner markers anew each time. A missing object skips its icon.
 */
#include "Assets/MiniMap.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

// With edges 0 and 100, v = 25 gives s = 0.25 and the result -100. Values beyond an edge stick to
// the border, and swapped edges simply mirror the axis.
float MiniMap::mapCoordinate(float v, float e0, float e1) {
  float s = 0.0f;
  if (e0 != e1) {
    s = (v - e0) / (e1 - e0);
    if (!std::isfinite(s)) s = 0.0f;
    s = dg::math::clamp01(s);
  }
  return -200.0f + 400.0f * s;
}

dg::Vec2 MiniMap::mapPosition(const dg::Vec3& world) const {
  const dg::Transform* solAlt = SolAlt.get();
  const dg::Vec3 bottomLeft = solAlt ? solAlt->position() : dg::Vec3(0.0f);
  // A missing marker borrows the bottom-left value, which makes the span 0 and pins that axis to
  // -200.
  const float right = SagAlt ? SagAlt->position().x : bottomLeft.x;
  const float top = SolUst ? SolUst->position().z : bottomLeft.z;
  return {mapCoordinate(world.x, bottomLeft.x, right), mapCoordinate(world.z, bottomLeft.z, top)};
}

dg::Image* MiniMap::botIcon(int index) const {
  switch (index) {
    case 0:
      return Bot1Icon.get();
    case 1:
      return Bot2Icon.get();
    case 2:
      return Bot3Icon.get();
    default:
      return nullptr;
  }
}

void MiniMap::Start() {
  dg::Image* map = Map.get();
  dg::Ref<dg::Image>* icons[3] = {&Bot1Icon, &Bot2Icon, &Bot3Icon};
  for (size_t i = 0; i < 3; ++i) {
    // Bots must be filled before this runs: a slot empty now gets no icon, and UpdateBotIcon skips
    // it from then on.
    if (Bots.size() <= i || !Bots[i] || !map || !BotIconPrefab) continue;
    *icons[i] = BotIconPrefab(map->transform());
  }
}

void MiniMap::Update() {
  FindKonum();
}

void MiniMap::FindKonum() {
  if (dg::Image* icon = PlayerIcon.get()) {
    if (const dg::Transform* player = Player.get()) {
      const dg::Vec2 p = mapPosition(player->position());
      icon->transform().setLocalPosition({p.x, p.y, 0.0f});
      // Yaw about the world's vertical becomes a turn about the icon's z axis with the opposite
      // sign: 90 gives -90.
      icon->transform().setLocalEulerAngles({0.0f, 0.0f, -player->eulerAngles().y});
    }
  }
  UpdateBotIcon(0, Bot1Icon);
  UpdateBotIcon(1, Bot2Icon);
  UpdateBotIcon(2, Bot3Icon);
}

void MiniMap::UpdateBotIcon(int index, dg::Ref<dg::Image>& botIcon) {
  const size_t i = static_cast<size_t>(index);
  if (Bots.size() <= i) return;
  const dg::Transform* bot = Bots[i].get();
  dg::Image* icon = botIcon.get();
  if (!bot || !icon) return;
  const dg::Vec2 p = mapPosition(bot->position());
  icon->transform().setLocalPosition({p.x, p.y, 0.0f});
}
