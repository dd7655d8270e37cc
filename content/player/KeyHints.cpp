#include "content/player/KeyHints.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace content {

void KeyHints::Update() {
  // A touch screen never shows keyboard hints; elsewhere the first finger puts them away.
  if (dg::Input::touchScreen()) fingerSeen = true;
  if (!fingerSeen)
    for (int i = 0; i < dg::Input::pointerEventCount(); ++i)
      if (dg::Input::pointerEvent(i).id > 0) fingerSeen = true;
  if (!fingerSeen) return;
  for (auto& h : hints)
    if (dg::GameObject* g = h.get(); g && g->activeSelf()) g->setActive(false);
}

}  // namespace content
