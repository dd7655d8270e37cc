#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
}

namespace content {

/// The keys written on the controls (arrows, Space) help at a keyboard and only clutter a
/// phone: they go once a finger touches the screen, for the rest of the run. Fingers come in as
/// pointers 1 and up; the mouse is pointer 0. On the race canvas.
class KeyHints : public dg::Component {
 public:
  std::vector<dg::Ref<dg::GameObject>> hints;
  static inline bool fingerSeen = false;
  void Start() override { Update(); }
  void Update() override;
};

}  // namespace content
