#include "content/shell/LoadingScene.h"

#include "Assets/AdManager.h"

#include "Assets/LoadingScreenController.h"
#include "content/shell/NavigatorUi.h"
#include "content/shell/ScenePictures.h"
#include "content/shell/SharpPicture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

class LoadingScene : public dg::SceneBuilder {
 public:
  void prepare(std::atomic<float>& progress) override {
    while (!prepareSlice(progress)) {
    }
  }
  // One scene picture a slice.
  bool prepareSlice(std::atomic<float>& progress) override { return pictures_.paintNext(progress); }

  void build(dg::Scene& scene) override {
    // Nothing 3D: the camera only clears behind the picture.
    scene.createObject("Main Camera")->addComponent<dg::Camera>();
    dg::Canvas* canvas = dg::Canvas::create(scene, "Canvas");
    LoadingView view = buildLoadingView(scene, &canvas->transform(), "LoadingScreen");
    auto* controller =
        scene.createObject("LoadingScreenController")->addComponent<LoadingScreenController>();
    controller->backgroundImage = view.background;
    controller->progressBar = view.bar;
    controller->progressText = view.label;
    controller->mapSprites = scenePictures();
    // The picture it shows fills the screen: drawn for this screen, not magnified from the
    // thumbnail the garage's track strip uses.
    auto* sharp = view.background->gameObject().addComponent<SharpPicture>();
    sharp->image = view.background;
    // The ad manager starts with the game and stays for the whole run; later copies (the
    // garage makes one for runs that start there) remove themselves.
    scene.createObject("AdManager")->addComponent<AdManager>();
  }

 private:
  ScenePicturePainter pictures_;
};

}  // namespace

std::unique_ptr<dg::SceneBuilder> makeLoadingScene() {
  return std::make_unique<LoadingScene>();
}

}  // namespace content
