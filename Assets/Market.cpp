#include "Assets/Market.h"

#include <cmath>
#include <limits>
#include <string>

#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// Takes a pointer to a member, not a clip, so the clip is only looked up once a SoundManager is
// known to exist.
void play(dg::Ref<dg::AudioClip> SoundManager::*clip, bool second = false) {
  SoundManager* sm = SoundManager::instance.get();
  if (!sm) return;
  if (second)
    sm->PlaySound2((sm->*clip).get());
  else
    sm->PlaySound((sm->*clip).get());
}

void setActive(const dg::Ref<dg::GameObject>& o, bool on) {
  if (dg::GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

void Market::Awake() {
  instance = this;
}

void Market::Start() {
  if (dg::Prefs::get(StoreKeys::Money) == 0) dg::Prefs::set(StoreKeys::Money, 1000);
  if (dg::Text* t = moneyText.get()) t->setText(std::to_string(dg::Prefs::get(StoreKeys::Money)));
  Refresh();
}

void Market::showLevel(int upgradeNumber, int level) {
  // A negative number turns into a huge one in this cast, so the two size checks below reject it
  // as well. The lists are checked separately because their lengths may differ.
  const auto u = static_cast<size_t>(upgradeNumber);
  if (u < upgradeLevelTexts.size())
    if (dg::Text* t = upgradeLevelTexts[u].get()) t->setText("LVL: " + std::to_string(level));
  if (u < upgradeSliders.size())
    if (dg::Slider* s = upgradeSliders[u].get())
      s->setValue(static_cast<float>(level) / static_cast<float>(kFullLevel));
}

void Market::Refresh() {
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  for (size_t u = 0; u < upgradeSliders.size(); ++u)
    showLevel(static_cast<int>(u),
              dg::Prefs::get(StoreKeys::upgradeLevel(car, static_cast<int>(u))));
  HideBuyScreen();
}

void Market::OpenBuyScreen(int upgradeNumber) {
  // The slider list defines which upgrades exist, as it does in Refresh(); a shorter description
  // list only means no text is shown.
  if (upgradeNumber < 0 || static_cast<size_t>(upgradeNumber) >= upgradeSliders.size()) {
    dg::Log::warning("Market: there is no upgrade %d", upgradeNumber);
    return;
  }
  play(&SoundManager::Button);
  for (auto& d : upgradeDescriptions) setActive(d, false);
  if (static_cast<size_t>(upgradeNumber) < upgradeDescriptions.size())
    setActive(upgradeDescriptions[static_cast<size_t>(upgradeNumber)], true);
  priceBuyScreen(upgradeNumber);
  setActive(BuyScreen, true);
}

void Market::priceBuyScreen(int upgradeNumber) {
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  const int level = dg::Prefs::get(StoreKeys::upgradeLevel(car, upgradeNumber));
  const int price = CalculatePrice(level);
  if (dg::Button* b = buyButton.get()) {
    b->removeAllListeners();
    dg::Ref<Market> self = this;
    b->onClick.addListener(this, [self, upgradeNumber, price, car, level] {
      Market* m = self.get();
      if (!m) return;
      // What the screen checks and what the purchase spends are read under one lock of the
      // store: another game on the same store cannot buy or spend in between.
      dg::PrefsTransaction purchase;
      // The screen only sells at the price it shows: a purchase bound to another car or level
      // (the store changed under the open screen) shows the current price instead of selling.
      const int nowCar = dg::Prefs::get(StoreKeys::SelectedCar);
      if (nowCar != car ||
          dg::Prefs::get(StoreKeys::upgradeLevel(nowCar, upgradeNumber)) != level) {
        dg::Log::info("Market: the price of upgrade %d changed; showing the new one",
                      upgradeNumber);
        m->priceBuyScreen(upgradeNumber);
        return;
      }
      m->BuyUpgrade(upgradeNumber, price);
    });
  }
  if (dg::Text* t = priceText.get()) t->setText(std::to_string(price));
}

void Market::HideBuyScreen() {
  // Unbinds the purchase along with hiding the screen, so the button keeps no car, level or price
  // from before the refresh.
  if (dg::Button* b = buyButton.get()) b->removeAllListeners();
  setActive(BuyScreen, false);
}

// Half as much again per level, starting from 1000: levels 1 to 4 cost 1000, 1500, 2250 and 3375.
// Fractions are cut only at the end, so level 5 costs 5062.
int Market::CalculatePrice(int level) {
  float price = 1000.0f;
  for (int i = 1; i < level; ++i) {
    price *= 1.5f;
    if (std::isinf(price)) break;  // nothing left to grow: stop counting
  }
  // 2^31 is the first float beyond the int range.
  if (price >= 2147483648.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(price);
}

int Market::HighestBuyableLevel() {
  // Computed on the first call and then kept. The search ends at 37, the first level whose price,
  // 1000 * 1.5^36, passes the int range and is capped.
  static const int highest = [] {
    int level = 1;
    while (CalculatePrice(level) < std::numeric_limits<int>::max()) ++level;
    return level;
  }();
  return highest;
}

void Market::BuyUpgrade(int upgradeNumber, int price) {
  // Progress that could not be loaded is not spent: the money shown is only a default.
  if (!dg::Prefs::loaded()) {
    dg::Log::warning("Market: progress is not loaded; nothing is sold");
    play(&SoundManager::Deny);
    return;
  }
  // The money and the level are read and written in one transaction: they reach the store
  // together or not at all, and no other game on the store spends the same money in between.
  dg::PrefsTransaction purchase;
  const int money = dg::Prefs::get(StoreKeys::Money);
  const int level = dg::Prefs::get(
      StoreKeys::upgradeLevel(dg::Prefs::get(StoreKeys::SelectedCar), upgradeNumber));
  // A level at the top of the int range cannot go higher: nothing is sold for it.
  if (money < price || level == std::numeric_limits<int>::max()) {
    play(&SoundManager::Deny);
    return;
  }
  dg::Prefs::set(StoreKeys::Money, money - price);
  if (dg::Text* t = moneyText.get()) t->setText(std::to_string(dg::Prefs::get(StoreKeys::Money)));
  Upgrade(upgradeNumber);
  (void)purchase.commit();
  setActive(BuyScreen, false);
  if (dg::ParticleSystem* p = Toz.get()) p->emit(40);
  play(&SoundManager::UpgradeCar, true);
}

void Market::Upgrade(int upgradeNumber) {
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  const dg::IntKey key = StoreKeys::upgradeLevel(car, upgradeNumber);
  const int current = dg::Prefs::get(key);
  // A stored level at the top of the int range stays there instead of wrapping negative.
  const int level = current == std::numeric_limits<int>::max() ? current : current + 1;
  dg::Prefs::set(key, level);
  showLevel(upgradeNumber, level);
  dg::Log::info("%sLevel atladı", key.c_str());
  dg::Log::info("Yeni level: %d", level);
}

void Market::CloseBuyPanel() {
  setActive(BuyScreen, false);
  play(&SoundManager::Deny);
}
