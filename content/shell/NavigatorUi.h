#pragma once
// The loading overlay and its SceneNavigator, for any scene that leaves through the loading
// scene (the garage, the tracks).
namespace dg {
class Scene;
class GameObject;
class Transform;
class Image;
class Slider;
class Text;
}  // namespace dg
class SceneNavigator;

namespace content {

/// The loading look shared by the loading scene and the overlay: a full-screen picture, the
/// game's name, a progress bar (a Slider 0..1 that touches don't move) and its percentage label.
struct LoadingView {
  dg::GameObject* root = nullptr;
  dg::Image* background = nullptr;
  dg::Slider* bar = nullptr;
  dg::Text* label = nullptr;
};
/// Builds a LoadingView stretched over `parent` (a canvas or a UI object).
LoadingView buildLoadingView(dg::Scene& scene, dg::Transform* parent, const char* name);

/// Adds a SceneNavigator with its loading overlay to a scene that leaves through the loading
/// scene: a canvas of its own ("LoadingCanvas", drawn above `canvas`, or at sort order 100 when
/// canvas is null) holding a full-screen panel at alpha 0 that lets touches through until a
/// fade starts, with the scene picture, the progress bar and the percentage label. The
/// navigator's object is "LoadingCanvas/SceneNavigator"; hook the race's restart and home
/// buttons to its ResetScene() and Home().
/// OnDemand (a track: it leaves for the garage or the same track) makes only the garage's
/// picture up front; All (the garage, which shows the track pictures anyway) takes every one.
enum class NavigatorPictures { OnDemand, All };
SceneNavigator* addSceneNavigator(dg::Scene& scene, dg::GameObject* canvas,
                                  NavigatorPictures pictures = NavigatorPictures::OnDemand);

}  // namespace content
