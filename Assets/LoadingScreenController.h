#pragma once
// The loading scene: shows the picture of the scene named by "SelectedMap", loads it in the
// background while the bar follows the load, then runs the bar once from 0 % to 100 % in one
// second before the new scene replaces this one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Sprite.h"

namespace dg {
class AsyncLoad;
class Image;
class Slider;
class Text;
}  // namespace dg

class LoadingScreenController : public dg::Component {
 public:
  dg::Ref<dg::Image> backgroundImage;
  /// Range 0..1.
  dg::Ref<dg::Slider> progressBar;
  dg::Ref<dg::Text> progressText;
  /// mapSprites[i] is the picture of scene i + 1.
  std::vector<dg::Sprite> mapSprites;

  void Start() override;

  /// "{0}%" of a bar value 0..1, the percentage rounded half to even (0.125 -> "12%").
  static std::string percentLabel(float barValue);

 private:
  dg::Routine LoadSceneAsync(int mapIndex);
  dg::Routine AnimateBar(float duration);
  void show(float barValue);

  std::shared_ptr<dg::AsyncLoad> operation_;
};
