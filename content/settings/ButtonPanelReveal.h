#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class SettingsManager;
namespace dg {
class PanelGroup;
class RectTransform;
}  // namespace dg

namespace content {

/// Fades the button panel's contents with its width, and lets them take touches only when the
/// panel stands open, so a half-shut panel shows no squeezed buttons. The panel slides shut
/// as the pause / settings card comes up (by its button, Escape or a hidden page), so it does
/// not stand over the card; the gear still opens it again.
class ButtonPanelReveal : public dg::Component {
 public:
  dg::Ref<dg::RectTransform> panelRect;
  dg::Ref<dg::PanelGroup> group;
  dg::Ref<SettingsManager> settings;
  void LateUpdate() override;

 private:
  bool cardWasUp_ = false;
};

}  // namespace content
