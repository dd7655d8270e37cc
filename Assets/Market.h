#pragma once
// The garage's upgrade market: three upgrade bars of the selected car (motor, gas, jack), a buy
// screen with the price of the next level, and the starting money of a new player.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
class Text;
class Slider;
class Button;
class ParticleSystem;
}  // namespace dg

class Market : public dg::Component {
 public:
  static inline dg::Ref<Market> instance;
  std::vector<dg::Ref<dg::GameObject>> upgradeDescriptions;
  std::vector<dg::Ref<dg::Text>> upgradeLevelTexts;
  std::vector<dg::Ref<dg::Slider>> upgradeSliders;
  dg::Ref<dg::Text> priceText;
  dg::Ref<dg::Text> moneyText;
  dg::Ref<dg::Button> buyButton;
  dg::Ref<dg::GameObject> BuyScreen;
  dg::Ref<dg::ParticleSystem> Toz;

  void Awake() override;
  void Start() override;

  void OpenBuyScreen(int upgradeNumber);
  void BuyUpgrade(int upgradeNumber, int price);
  /// Price of the next level when the current level is `level`: 1000 x 1.5^(level - 1) in
  /// 32-bit float steps, truncated; the largest int when it no longer fits.
  static int CalculatePrice(int level);
  /// The highest level a player can reach by buying: the last one whose price from the level
  /// before still fits a 32-bit int. Levels read from the store are clamped to 1..this.
  static int HighestBuyableLevel();
  void Upgrade(int upgradeNumber);
  /// Re-reads the selected car's levels into the bars and labels, and puts the buy screen away:
  /// its price may belong to another car or level.
  void Refresh();
  void CloseBuyPanel();
  /// Puts the buy screen away without a sound and forgets its purchase (the selected car or
  /// the menu item changed under it).
  void HideBuyScreen();

  /// Bars a level fills completely.
  static constexpr int kFullLevel = 20;

 private:
  void showLevel(int upgradeNumber, int level);
  /// Binds the buy button to the selected car's current price of `upgradeNumber` and shows it.
  void priceBuyScreen(int upgradeNumber);
};
