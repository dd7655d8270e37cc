#pragma once
// The loading overlay and its SceneNavigator, for any scene that leaves through the loading
// scene (the garage, the tracks).
namespace dg {
class Scene;
class GameObject;
}  // namespace dg
class SceneNavigator;

namespace content {

/// Adds a SceneNavigator under `canvas` together with its overlay: a full-screen panel (alpha 0,
/// not blocking touches until it fades in) with the scene picture, a progress bar and the
/// percentage label, on top of everything else of that canvas. With canvas null it makes its
/// own canvas (sort order 100). The navigator's object is named "SceneNavigator"; hook the
/// race's restart and home buttons to ResetScene() and Home().
SceneNavigator* addSceneNavigator(dg::Scene& scene, dg::GameObject* canvas);

}  // namespace content
