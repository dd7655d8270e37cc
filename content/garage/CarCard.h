#pragma once
// What the car item says about the car on show: its name and three bars worked out from its
// upgrade levels, which car a race takes while a locked one is on show, and a locked car
// wearing the colour picked for it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace dg {
class Scene;
class Transform;
class Text;
class Image;
class PanelGroup;
class GameObject;
}  // namespace dg
class MenuController;

namespace content {

/// The car's name as the garage shows it (car 0..3; another number reads as car 0).
const char* carName(int car);

/// How full each bar of a car's card is, 0..1: its top speed, its push and how quickly it is
/// back on the road after a respawn, each against what the highest level a player can buy gives.
struct CarBars {
  float speed = 0.0f;
  float acceleration = 0.0f;
  float respawn = 0.0f;
};
/// From the levels a player bought (motor power, gas, jack), clamped to the levels that exist.
CarBars carBars(int powerLevel, int gasLevel, int jackLevel);
/// From car `car`'s stored levels.
CarBars storedCarBars(int car);

/// The card under the item's title: the shown car's name and bars, redone when another car is
/// shown or the card comes back into view (the market may have raised a level).
class CarCard : public dg::Component {
 public:
  dg::Ref<MenuController> menu;
  dg::Ref<dg::Text> name;
  std::vector<dg::Ref<dg::RectTransform>> fills;  ///< speed, acceleration, respawn
  float barWidth = 0.0f;                          ///< a full bar, reference px
  /// The car browser's "<" and ">": each fades back where it has no car to go to.
  dg::Ref<dg::PanelGroup> left, right;
  void OnEnable() override { shown_ = -1; }
  void LateUpdate() override;

 private:
  int shown_ = -1;
};

/// While a locked car is on show: "RACING: <name>" over RACE, as a race takes the last
/// unlocked car; a colour tapped paints the locked car too (the colour it gets once unlocked)
/// and a short note says so.
class LockedCarShow : public dg::Component {
 public:
  dg::Ref<MenuController> menu;
  dg::Ref<dg::GameObject> racingPlate;
  dg::Ref<dg::Text> racingText;
  dg::Ref<dg::Image> racingSwatch;
  dg::Ref<dg::PanelGroup> note;
  dg::Ref<dg::Text> noteText;
  /// The colour buttons' faces, car by car (what each variant paints).
  std::vector<std::vector<dg::Color>> faces;
  float noteSeconds = 2.5f;
  int variant = 0;

  void Start() override;
  void LateUpdate() override;
  /// A colour button was tapped.
  void picked(int variant);

 private:
  void paintShownCar();
  int paintedCar_ = -1, paintedVariant_ = -1, plateCar_ = -2;
  float noteLeft_ = 0.0f;
};

/// Builds the card into the car item, under its title.
void buildCarCard(dg::Scene& scene, dg::Transform* carItem, MenuController* menu);
/// Builds the racing plate over RACE and the locked car's colour note into the car item.
LockedCarShow* buildLockedCarShow(dg::Scene& scene, dg::Transform* carItem, MenuController* menu,
                                  std::vector<std::vector<dg::Color>> faces);

}  // namespace content
