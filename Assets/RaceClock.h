#pragma once
// The race clock of a track scene: counts physics ticks from the start signal to the finish,
// times every lap at the lap line, shows "LAP 2/3", the race time and a two-second split
// against the best lap of this track and car, records the player's path for a ghost, and
// settles the records beside the race's payout. Switched on at the start signal with the
// race's other components (GameManager::scriptsToEnable) and off at the end.
#include <cstdint>
#include <vector>

#include "Assets/GhostFile.h"
#include "Assets/RaceRecords.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class GameObject;
class PanelGroup;
class Text;
}  // namespace dg

class RaceClock : public dg::Component {
 public:
  /// The clock of the loaded track scene.
  static inline dg::Ref<RaceClock> instance;

  /// Physics ticks between two ghost samples (25 a second at 0.02 s a tick).
  static constexpr int kTicksPerSample = 2;
  /// Seconds the split stays up after a lap.
  static constexpr float kSplitSeconds = 2.0f;

  /// Track (scene build index) and car whose records this race counts for.
  int track = 2;
  int car = 0;
  /// yyyymmdd for a daily track (its records and ghost are the day's), 0 otherwise.
  int day = 0;
  int lapsNeeded = 3;
  /// "LAP 1/3" and the running time on the HUD.
  dg::Ref<dg::Text> LapText;
  dg::Ref<dg::Text> TimeText;
  /// The split shown at each lap line.
  dg::Ref<dg::PanelGroup> SplitGroup;
  dg::Ref<dg::Text> SplitText;
  /// The difference to the best lap: green when faster, red when slower.
  dg::Ref<dg::Text> SplitDeltaText;
  /// The result card's lines.
  dg::Ref<dg::Text> ResultTimeText;
  dg::Ref<dg::Text> ResultBestLapText;
  dg::Ref<dg::GameObject> NewRecord;
  dg::Ref<dg::Text> NewRecordText;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDestroy() override;

  /// The player crossed the lap line for the lap-th time; complete: every checkpoint of the
  /// lap was passed. Returns the lap's time in hundredths (0 once the race is over).
  int OnLapLine(int lap, bool complete);
  /// The player was credited a checkpoint (a time trial's split against the ghost is taken).
  void OnCheckpoint();
  /// A respawn flight of `seconds` starts now.
  void OnRespawn(float seconds);
  /// Ends the race for the records: stops the clock, improves the stored bests, keeps the
  /// ghost of a record race and fills the result card. Called beside the payout, once.
  RaceRecords::Outcome Settle();
  /// Puts the ghost of a record race written by Settle() in place once the payout that stores
  /// its record has committed (recordStored), or throws it away: a ghost never lands without the
  /// record it drives.
  void PlaceGhost(bool recordStored);

  /// Hundredths of a second raced so far (frozen at the finish).
  int raceTime() const;
  /// Seconds raced at the last physics tick.
  double seconds() const;
  /// Seconds raced as the frame shows it: the last tick plus the part of the next one that
  /// the frame has already reached (what the ghost and a rendered car agree on).
  double displaySeconds() const;
  bool running() const { return ticks_ > 0 && !finished_; }
  bool finished() const { return finished_; }
  int bestLapOfRace() const { return bestLap_; }
  const RaceRecords::Best& storedBest() const { return best_; }
  bool settled() const { return settled_; }
  /// What Settle() found (empty before it ran).
  const RaceRecords::Outcome& outcome() const { return outcome_; }
  bool respawnSkipped() const { return respawnSkip_; }
  /// For scripts: the running clock's seconds, -1 without a race.
  static double readSeconds();

 private:
  int ticksToHundredths(int64_t ticks) const;
  void showTime(int hundredths);
  void showLap(int lap);
  void showSplit(int lap, int lapTime, int reference);

  RaceRecords::Best best_;
  RaceRecords::Outcome outcome_;
  int64_t ticks_ = 0;
  int64_t lapStart_ = 0;
  int64_t respawnUntil_ = -1;
  int bestLap_ = 0;
  int completeLaps_ = 0;
  int shownTime_ = -1;
  float splitLeft_ = 0.0f;
  bool finished_ = false;
  bool finishedAtLine_ = false;
  bool lapSkipped_ = false;
  bool respawnSkip_ = false;
  bool settled_ = false;
  bool recordingFull_ = false;
  std::vector<GhostPose> path_;
  std::string pendingGhost_;      // the temporary file of the record race's ghost
  std::string pendingGhostPath_;  // where it goes
};
