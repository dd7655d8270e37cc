#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Text;
class Image;
}  // namespace dg
class MenuController;

namespace content {

/// The menu's edge tabs name the item they lead to; at either end of the menu the tab that
/// leads nowhere fades back and says nothing.
class MenuTabs : public dg::Component {
 public:
  dg::Ref<MenuController> menu;
  dg::Ref<dg::Text> leftName, rightName, leftChevron, rightChevron;
  dg::Ref<dg::Image> leftFace, rightFace;
  std::array<const char*, 4> titles{};
  void LateUpdate() override;

 private:
  int shown_ = -1;
};

}  // namespace content
