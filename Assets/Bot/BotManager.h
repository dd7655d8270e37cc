#pragma once
// The bot roster of a track scene: speed band by difficulty, numbering, mini-map slots, racing
// lines, and the smooth stop at the end of the race.
#include <vector>

#include "Assets/Bot/BotSO.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace dg {
class Transform;
}

/// What the roster needs of the mini-map: one transform slot per bot. The HUD's mini-map
/// derives from it.
class MiniMapBots : public dg::Component {
 public:
  std::vector<dg::Ref<dg::Transform>> Bots;
};

class BotManager : public dg::Component {
 public:
  static inline dg::Ref<BotManager> instance;

  std::vector<BotRecord> bots;
  dg::Ref<dg::Transform> right;  ///< container of the right road-edge markers
  dg::Ref<dg::Transform> left;   ///< container of the left road-edge markers
  float EasyMax = 0.0f, EasyMin = 0.0f;
  float MidMax = 0.0f, MidMin = 0.0f;
  float HardMax = 0.0f, HardMin = 0.0f;
  float Max = 0.0f, Min = 0.0f;  ///< the band of the stored difficulty
  dg::Ref<MiniMapBots> miniMap;

  /// Brings every bot smoothly to a standstill (race end).
  void StopBots();
  /// Lowers one bot's speed and maxSpeed to 0 over speed / 30 + 1 seconds.
  dg::Routine StopBot(BotRecord bot);
  /// A bot that has driven its last lap stops racing and coasts to a halt along its line, past
  /// the lap line the player still has to cross, where its driver is switched off.
  void FinishBot(BotSO* bot);
  dg::Routine CoastOut(BotRecord bot);
  /// Sets a bot that finished off its line (thrown, flipping, rebounding) down on the road
  /// under it, upright and facing where it faced, falling as it would.
  dg::Routine PutDown(BotRecord bot);

  /// Picks Min/Max from the difficulty; values outside 0..2 keep the designer's Min/Max.
  void pickBand(int zorluk);
  /// Finds the bots, numbers them, fills the mini-map slots, draws their speeds and has each
  /// build its racing line. OnEnable runs it once per scene.
  void setUpBots();

  void Awake() override;
  void OnEnable() override;

 private:
  bool setUp_ = false;
};
