#pragma once
// The leaving side of every scene change: writes where to go next, fades the loading overlay in
// and hands over to the loading scene (build index 0), which loads the target.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Sprite.h"

namespace dg {
class PanelGroup;
class Slider;
class Text;
class Image;
}  // namespace dg

class SceneNavigator : public dg::Component {
 public:
  dg::Ref<dg::PanelGroup> loadingCanvasGroup;
  dg::Ref<dg::Slider> loadingSlider;
  dg::Ref<dg::Text> loadingText;
  /// mapSprites[i] is the picture of scene i + 1 (0 the garage, 1 track 2, 2 track 3).
  std::vector<dg::Sprite> mapSprites;
  /// Fills an empty mapSprites[i] with pictureOf(i + 1) when it is to be shown, so a scene can
  /// leave the pictures it is unlikely to show unmade.
  std::function<dg::Sprite(int)> pictureOf;
  dg::Ref<dg::Image> backgroundImage;

  /// Garage race control: to the track stored in "SelectedMap".
  void ChangeScene();
  /// Race restart control: the same track again.
  void ResetScene();
  /// Race home control: back to the garage.
  void Home();

  void OnDestroy() override;

 private:
  void resetOverlay();
  void showPicture(int spriteIndex);
  void fadeInAndLeave(float seconds);

  dg::TweenHandle fade_;
};
