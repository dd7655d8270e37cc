#pragma once
// Runs the garage: four menu items (upgrade market, computer screen with the track, the car,
// the door) seen through four camera rigs; car browsing with locks and the unlock by a rewarded
// ad, the colour of the selected car, the track and the difficulty, all stored at once.
#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace dg {
class PanelGroup;
class VirtualCamera;
class Animator;
class Light;
class Transform;
class GameObject;
class Texture;
class MeshRenderer;
class Image;
class Button;
}  // namespace dg

class MenuController : public dg::Component {
 public:
  std::vector<dg::Ref<dg::PanelGroup>> Canvases;
  dg::Ref<dg::VirtualCamera> PCCam;
  dg::Ref<dg::VirtualCamera> CarCam;
  dg::Ref<dg::VirtualCamera> DoorCam;
  dg::Ref<dg::VirtualCamera> UpgradeCam;
  dg::Ref<dg::Animator> Door;
  dg::Ref<dg::Animator> Sun;
  std::vector<dg::Ref<dg::Light>> CarLights;
  std::vector<dg::Ref<dg::Light>> UpgradeLights;
  float animationTime = 1.0f;
  std::vector<dg::TweenHandle> CarLightTweens;
  std::vector<dg::TweenHandle> UpgradeLightTweens;
  int menuItem = 2;
  std::vector<dg::Ref<dg::Transform>> Cars;
  std::vector<dg::Ref<dg::Transform>> UpgradeCars;
  std::vector<dg::Ref<dg::GameObject>> ColorSelectors;
  std::vector<std::shared_ptr<dg::Texture>> ArcadeColors;
  dg::Ref<dg::MeshRenderer> PCEkrani;
  dg::Color SelectedCarColor{1.0f, 1.0f, 1.0f, 1.0f};
  int selectedCar = 0;
  int iteratorCar = 0;
  int selectedMap = 2;
  int selectedVariant = 0;
  std::vector<std::shared_ptr<dg::Texture>> MapSS;
  dg::Ref<dg::PanelGroup> loadingCanvasGroup;
  dg::Ref<dg::Image> loadingImage;
  std::vector<dg::Ref<dg::GameObject>> ZorlukTicks;
  /// The track scenes in the garage's order; MapSS and MapMarks follow it. The stored choice is
  /// the scene number itself, so a stored 2 or 3 keeps meaning the same track.
  std::vector<int> trackOrder{2, 3};
  /// One mark per track (index = the track's place in trackOrder): the chosen track's is shown.
  std::vector<dg::Ref<dg::GameObject>> MapMarks;
  std::vector<dg::Ref<dg::GameObject>> CarLocks;
  std::vector<dg::Ref<dg::Button>> reklamButtons;
  std::vector<dg::TweenHandle> canvasTweens;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;

  void ChangeMenuItem(bool right);
  void ChangeSelectedCar(bool right);
  void ChangeMap(bool right);
  /// Chooses a track by scene number (ignored when it is not one of trackOrder).
  void SelectMap(int scene);
  /// The chosen track's place in trackOrder, -1 when none.
  int selectedMapSlot() const;
  void PickZorluk(int zorluk);
  void PickColor(int button);
  /// The reward of a rewarded ad: unlocks the displayed car.
  void UnlockCar();
  void ChangeCamera(dg::VirtualCamera* cam);
  void DoorOpen();
  void DoorClose();
  void CarLightsOpen();
  void CarLightsClose();
  void UpgradeLightsOpen();
  void UpgradeLightsClose();
  void SetUpgradeCar();
  /// Fades the garage's own loading overlay in over the chosen track's picture, then leaves
  /// for that track through the loading scene.
  void StartRace();

  static constexpr int kCarCount = 4;
  static constexpr int kFirstTrack = 2;
  static constexpr int kLastTrack = 3;
  /// Car 0 is always unlocked; car N is when "isCarLocked" + N reads non-zero.
  static bool isUnlocked(int car);

 private:
  void lightsTo(std::vector<dg::Ref<dg::Light>>& lights, std::vector<dg::TweenHandle>& tweens,
                float intensity, float seconds);
  void showTrackPicture();
  void playSound(bool change);
  int rewardListener_ = 0;
};
