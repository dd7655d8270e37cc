#pragma once
// The lap line: re-arms the checkpoints for the car that crosses it and counts its laps; the
// player's LapsNeeded-th crossing ends the race, a bot's LapsNeeded-th lap parks it.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class WayPoint;
class BotSO;

class WayPointManager : public dg::Component {
 public:
  /// Every checkpoint of the track; the count is the checkpoints per lap.
  std::vector<dg::Ref<WayPoint>> WayPoints;
  /// The bot records, by botNumber.
  std::vector<BotSO*> bots;
  int LapsNeeded = 3;
  /// The player's lap-line crossings.
  int currentLaps = 0;
  /// Laps completed per bot; two entries from the first frame.
  std::vector<int> botCurrentLaps;

  /// The lap line of the loaded track.
  static inline dg::Ref<WayPointManager> instance;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(dg::Collider& other) override;
  /// The player's car starts a respawn flight to its respawn point.
  void PlayerRespawned();
  /// Bot `bot` (its record `record`) entered checkpoint `cp`, not yet passed in its lap. A bot's
  /// checkpoints count in the order of WayPoints: the next one counts; one a little further on
  /// counts too, after the few it skipped (a hit can throw a bot past one); one further ahead
  /// than that counts nothing. False when nothing counted.
  bool BotReachedCheckpoint(int bot, BotSO& record, const WayPoint& cp);
  /// The most checkpoints a bot may skip and still have them counted: a quarter of a lap, at
  /// least one. Never enough to make a lap of: a lap counts only for one driven around.
  int creditableSkips() const;
  /// The index in WayPoints of the next checkpoint bot `bot` has to pass in its lap; the
  /// number of checkpoints once it has passed them all.
  int botNextCheckpoint(int bot) const;

  /// Crossings of the line backwards (driven or flown by a respawn) that the next forward
  /// crossings make good before a lap counts again.
  int backwardCrossings() const { return owed_; }

 private:
  /// +1 when the player enters the line moving with the track, -1 against it.
  int crossingDirection(const dg::Collider& other) const;
  void playerCrossedBackwards();
  void playerCrossedForwards();
  /// Starts a new tally of crossings when the player's respawn point has moved.
  void followRespawnPoint();
  /// Counts checkpoints [botNextCheckpoint, upTo) as passed by the bot, in order.
  void creditBot(int bot, BotSO& record, int upTo);
  void botCrossed(int bot);
  int owed_ = 0;
  /// Forward minus backward crossings since the respawn point was last moved.
  int netSincePoint_ = 0;
  bool pointKnown_ = false;
  dg::Vec3 pointSeen_{0.0f};
  /// The player's checkpoints as they stood before the last crossing cleared them.
  std::vector<bool> passedBefore_;
};
