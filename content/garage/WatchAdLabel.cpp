/*
 * Each frame turns the ad manager's rewarded state into the button's wording, falling back to the
 * ready text when there is no manager.
 */
#include "content/garage/WatchAdLabel.h"

#include "Assets/AdManager.h"
#include "engine/ui/Text.h"

namespace content {

void WatchAdLabel::Update() {
  dg::Text* t = label.get();
  if (!t) return;
  const AdManager* ads = AdManager::instance.get();
  const AdManager::RewardedState state =
      ads ? ads->rewardedState() : AdManager::RewardedState::Ready;
  const char* text = state == AdManager::RewardedState::Loading       ? kLoading
                     : state == AdManager::RewardedState::Unavailable ? kUnavailable
                                                                      : kReady;
  // Compared first, so the text is set only when the wording changes.
  if (t->text() != text) t->setText(text);
}

}  // namespace content
