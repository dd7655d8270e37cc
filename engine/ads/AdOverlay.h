#pragma once
// The full-screen picture of a simulated ad: a canvas of its own above everything in the
// persistent scene, with a countdown and a close button. Internal to the ads module; the game
// only gives it its button sound.
#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace dg {

class GameObject;
class Text;

class AdOverlay {
 public:
  /// Builds the overlay; onClose runs when its close button is pressed.
  void open(bool rewarded, std::function<void()> onClose);
  /// Shows the whole seconds left (rounded up); 0 shows the end text.
  void setSecondsLeft(float seconds, bool rewarded);
  void close();
  bool isOpen() const;

  /// What a press of the close button sounds like: the game's own button click, set once by
  /// the game (the ads module plays no sound itself). Empty: silent.
  static void setButtonSound(std::function<void()> play);

 private:
  Ref<GameObject> root_;
  Ref<Text> countdown_;
  int shown_ = -1;
};

}  // namespace dg
