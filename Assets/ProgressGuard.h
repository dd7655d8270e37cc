#pragma once
// Stands in front of the garage while the store's file is there but could not be read (another
// program holds it, its disk or folder refuses): the money and levels the garage would show are
// only defaults, so nothing is bought or raced against them. RETRY reads the file again and, once
// it can, loads the garage afresh with the player's own progress.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
}
class SceneNavigator;

class ProgressGuard : public dg::Component {
 public:
  /// The full-screen panel with the message and the RETRY button.
  dg::Ref<dg::GameObject> Panel;
  /// Reloads the garage once the store is read.
  dg::Ref<SceneNavigator> navigator;

  void Start() override;
  /// The RETRY button.
  void Retry();
};
