#pragma once
// The mini-map: the player's icon, turned with the car, and up to three bot icons on a
// 400 x 400 map square. The bot roster fills the Bots slots at its set-up.
#include <functional>

#include "Assets/Bot/BotManager.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace dg {
class Image;
class Transform;
}  // namespace dg

class MiniMap : public MiniMapBots {
 public:
  dg::Ref<dg::Transform> SolUst;  ///< top-left corner marker (its z is the top edge)
  dg::Ref<dg::Transform> SolAlt;  ///< bottom-left corner marker (left edge x, bottom edge z)
  dg::Ref<dg::Transform> SagAlt;  ///< bottom-right corner marker (right edge x)
  dg::Ref<dg::Transform> Player;
  /// Makes one bot icon under the given parent and returns its image.
  std::function<dg::Image*(dg::Transform& parent)> BotIconPrefab;
  dg::Ref<dg::Image> Map;
  dg::Ref<dg::Image> PlayerIcon;

  /// Places the icons; runs every frame.
  void FindKonum();

  /// Map coordinate of v between the edges e0 and e1: -200 .. 200, 0 span reads -200.
  static float mapCoordinate(float v, float e0, float e1);
  /// Map position of a world point for the current markers.
  dg::Vec2 mapPosition(const dg::Vec3& world) const;

  dg::Image* botIcon(int index) const;  ///< 0..2; nullptr when not created

  void Start() override;
  void Update() override;

 private:
  void UpdateBotIcon(int index, dg::Ref<dg::Image>& botIcon);
  dg::Ref<dg::Image> Bot1Icon;
  dg::Ref<dg::Image> Bot2Icon;
  dg::Ref<dg::Image> Bot3Icon;
};
