/*
 * Derives the times of a race from one count of physics ticks, so laps, total and ghost samples
 * share a time base. FixedUpdate records the car's pose and advances the count; OnLapLine cuts it
 * into laps and freezes it at the last one. OnRespawn marks a span of ticks in which a line or
 * checkpoint counts as flown to, which bars the race from records. Settle then judges the race
 * once against the bests loaded in Awake and leaves a record's ghost in a temporary file until
 * PlaceGhost keeps or discards it.
 */
#include "Assets/RaceClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Assets/GhostSplit.h"
#include "Assets/RaceCarController.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace {

const dg::Color kFaster{0.35f, 1.0f, 0.45f, 1.0f};
const dg::Color kSlower{1.0f, 0.35f, 0.3f, 1.0f};
const dg::Color kPlain{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void RaceClock::Awake() {
  instance = this;
  best_ = RaceRecords::load(track, car, day);
  // The whole path is kept in place: recording never allocates once the race runs.
  path_.reserve(GhostFile::kMaxSamples);
  showLap(1);
  showTime(0);
  if (dg::PanelGroup* split = SplitGroup.get()) split->setAlpha(0.0f);
  if (dg::GameObject* badge = NewRecord.get()) badge->setActive(false);
}

void RaceClock::OnDestroy() {
  // Another clock may have taken over the instance, so it is cleared only while it still points
  // here.
  if (instance.get() == this) instance.reset();
  GhostFile::discard(pendingGhost_);
}

void RaceClock::FixedUpdate() {
  if (finished_) return;
  // Tested before the increment, so the first pose belongs to tick 0 and the next to tick 2.
  if (ticks_ % kTicksPerSample == 0) {
    if (path_.size() < GhostFile::kMaxSamples) {
      if (RaceCarController* player = RaceCarController::instance.get()) {
        // The body model: its yaw shows the drift, which the ghost should show too.
        const dg::Transform* body = player->MainCar.get();
        const dg::Transform& t = body ? *body : player->transform();
        path_.push_back({t.position(), t.rotation()});
      }
    } else {
      // The path now lacks the end of the race; Settle refuses to make a ghost of it.
      recordingFull_ = true;
    }
  }
  ++ticks_;
}

void RaceClock::Update() {
  if (!finished_) showTime(raceTime());
  if (splitLeft_ > 0.0f) {
    splitLeft_ -= dg::Time::deltaTime;
    // Reached only in the frame that uses up the timer, so the fade-out starts once.
    if (splitLeft_ <= 0.0f)
      if (dg::PanelGroup* split = SplitGroup.get()) split->fade(0.0f, 0.25f);
  }
}

// Rounds instead of truncating, because a step like 0.02 s has no exact binary form and could lose
// a hundredth. At that step 4567 ticks give 9134, shown as 1:31.34.
int RaceClock::ticksToHundredths(int64_t ticks) const {
  return static_cast<int>(
      std::llround(static_cast<double>(ticks) * dg::Time::fixedDeltaTime * 100.0));
}

int RaceClock::raceTime() const {
  return ticksToHundredths(ticks_);
}

double RaceClock::seconds() const {
  return static_cast<double>(ticks_) * dg::Time::fixedDeltaTime;
}

double RaceClock::displaySeconds() const {
  if (ticks_ == 0) return 0.0;
  if (finished_) return seconds();
  const double dt = dg::Time::fixedDeltaTime;
  const double into = std::clamp(dg::Time::time - dg::Time::fixedTime, 0.0, dt);
  // The count is already one past the tick whose pose was last sampled, so one step comes off
  // before the frame's share is added: 100 ticks of 0.02 s, 0.005 s into the step, give 1.985.
  return std::max(0.0, seconds() - dt + into);
}

double RaceClock::readSeconds() {
  const RaceClock* clock = instance.get();
  return clock ? clock->seconds() : -1.0;
}

int RaceClock::OnLapLine(int lap, bool complete) {
  if (finished_) return 0;
  const int lapTime = ticksToHundredths(ticks_ - lapStart_);
  lapStart_ = ticks_;
  // The lap flag spoils this lap's time only, while the race flag stays set and rules out records
  // for the whole race.
  if (ticks_ <= respawnUntil_) {
    // Carried over the line by a respawn flight: the lap is not a lap driven.
    respawnSkip_ = true;
    lapSkipped_ = true;
  }
  const bool counted = complete && !lapSkipped_ && ticks_ > 0;
  lapSkipped_ = false;
  // Picked before this lap can enter bestLap_, so the split compares with the earlier best: stored
  // 3200 and a previous lap of 3150 give 3150.
  int reference = best_.lap;
  if (bestLap_ > 0 && (reference <= 0 || bestLap_ < reference)) reference = bestLap_;
  if (counted) {
    ++completeLaps_;
    if (bestLap_ <= 0 || lapTime < bestLap_) bestLap_ = lapTime;
  }
  showSplit(lap, lapTime, counted ? reference : 0);
  if (lap >= lapsNeeded) {
    finished_ = true;
    finishedAtLine_ = true;
    // Update stops refreshing the time once finished_ is set, so the final value is written here.
    showTime(raceTime());
  } else {
    showLap(lap + 1);
  }
  return lapTime;
}

void RaceClock::OnCheckpoint() {
  if (finished_) return;
  if (ticks_ <= respawnUntil_) {
    respawnSkip_ = true;
    // Stays set until the next lap line, where it keeps that lap from counting.
    lapSkipped_ = true;
    return;  // flown there: no split against the ghost either
  }
  if (GhostSplit* split = GhostSplit::instance.get()) split->OnCheckpoint(seconds());
}

void RaceClock::OnRespawn(float flightSeconds) {
  if (finished_) return;
  // The flight moves the car frame by frame; a few ticks of slack cover its last frame.
  const double s = std::max(0.0f, flightSeconds);
  // A flight of 1.25 s at 0.02 s a tick is 62.5 ticks, rounded up to 63, plus 3: the window closes
  // 66 ticks from now.
  respawnUntil_ = ticks_ + static_cast<int64_t>(std::ceil(s / dg::Time::fixedDeltaTime)) + 3;
}

void RaceClock::PlaceGhost(bool recordStored) {
  if (pendingGhost_.empty()) return;
  if (!recordStored) {
    dg::Log::warning("ghost: the record was not stored; its ghost is not kept");
    GhostFile::discard(pendingGhost_);
  } else if (!GhostFile::place(pendingGhost_, pendingGhostPath_)) {
    // Ghosts of other days are removed only after the new one is in place, so a failed write does
    // not cost them.
    dg::Log::warning("ghost: could not write %s", pendingGhostPath_.c_str());
  } else if (day > 0) {
    GhostFile::removeOtherDays(track, car, day);
  }
  // Forgetting the name makes a second call do nothing and leaves OnDestroy nothing to discard.
  pendingGhost_.clear();
}

RaceRecords::Outcome RaceClock::Settle() {
  RaceRecords::Outcome o;
  // A repeated call returns an empty outcome and stores nothing; the first result stays in
  // outcome_.
  if (settled_) return o;
  settled_ = true;
  finished_ = true;
  RaceRecords::Race race;
  race.time = raceTime();
  race.bestLap = bestLap_;
  race.finishedAtLine = finishedAtLine_;
  // Only counted laps add up here, so a single lap with a missed checkpoint makes the race
  // ineligible.
  race.allCheckpoints = completeLaps_ >= lapsNeeded;
  race.respawnSkip = respawnSkip_;
  o = RaceRecords::settle(race, best_);
  outcome_ = o;
  RaceRecords::store(track, car, o, day);
  if (!o.eligible)
    dg::Log::info("race %d:%02d.%02d sets no record (%s)", race.time / 6000, (race.time / 100) % 60,
                  race.time % 100,
                  !race.finishedAtLine ? "not finished at the line"
                  : race.respawnSkip   ? "a respawn skipped a checkpoint"
                                       : "a checkpoint was missed");

  if (o.raceRecord) {
    if (recordingFull_ || path_.size() < 2) {
      // The old ghost would race a slower record than the one just set: it goes too.
      dg::Log::info("ghost: the race is too long to keep as a ghost");
      // The error code overload keeps a failed removal from throwing.
      std::error_code ignored;
      std::filesystem::remove(GhostFile::pathFor(track, car, day), ignored);
    } else {
      GhostData ghost;
      ghost.track = track;
      ghost.car = car;
      ghost.raceTime = race.time;
      ghost.interval = static_cast<float>(kTicksPerSample) * dg::Time::fixedDeltaTime;
      ghost.poses = path_;
      const std::string path = GhostFile::pathFor(track, car, day);
      GhostFile::discard(pendingGhost_);
      pendingGhost_ = GhostFile::writeTemporary(path, ghost);
      pendingGhostPath_ = path;
      // An empty path passes silently; the warning is for a path that yielded no temporary file.
      if (!path.empty() && pendingGhost_.empty())
        dg::Log::warning("ghost: could not write %s", path.c_str());
    }
  }

  char buf[48];
  if (dg::Text* t = ResultTimeText.get()) {
    RaceRecords::formatTime(buf, sizeof buf, race.time);
    t->setText(buf);
  }
  if (dg::Text* t = ResultBestLapText.get()) {
    // Zero means no lap counted, which formatTime would print as 0:00.00.
    if (bestLap_ > 0)
      RaceRecords::formatTime(buf, sizeof buf, bestLap_);
    else
      std::snprintf(buf, sizeof buf, "-:--.--");
    t->setText(buf);
  }
  if (dg::GameObject* badge = NewRecord.get()) {
    badge->setActive(o.raceRecord || o.lapRecord);
    // With both records set, the race record names the badge.
    if (dg::Text* t = NewRecordText.get()) t->setText(o.raceRecord ? "NEW RECORD" : "NEW BEST LAP");
  }
  return o;
}

void RaceClock::showTime(int hundredths) {
  // Skips rebuilding the text in frames between ticks; shownTime_ starts at -1, so the first 0
  // still gets through.
  if (hundredths == shownTime_) return;
  shownTime_ = hundredths;
  if (dg::Text* t = TimeText.get()) {
    char buf[24];
    RaceRecords::formatTime(buf, sizeof buf, hundredths);
    t->setText(buf);
  }
}

void RaceClock::showLap(int lap) {
  if (dg::Text* t = LapText.get()) {
    char buf[24];
    // The inner max keeps the clamp's upper bound from falling below 1 when lapsNeeded is 0.
    std::snprintf(buf, sizeof buf, "LAP %d/%d", std::clamp(lap, 1, std::max(1, lapsNeeded)),
                  lapsNeeded);
    t->setText(buf);
  }
}

void RaceClock::showSplit(int lap, int lapTime, int reference) {
  char buf[48], time[24];
  RaceRecords::formatTime(time, sizeof time, lapTime);
  std::snprintf(buf, sizeof buf, "LAP %d  %s", lap, time);
  if (dg::Text* t = SplitText.get()) t->setText(buf);
  if (dg::Text* t = SplitDeltaText.get()) {
    if (reference > 0) {
      // Negative means faster: 3150 against 3200 gives -50, shown as -0.50 in green.
      const int d = lapTime - reference;
      RaceRecords::formatDelta(buf, sizeof buf, d);
      t->setText(buf);
      t->color = d < 0 ? kFaster : d > 0 ? kSlower : kPlain;
    } else {
      t->setText("");
    }
  }
  if (dg::PanelGroup* split = SplitGroup.get()) {
    split->fade(1.0f, 0.15f);
    splitLeft_ = kSplitSeconds;
  }
}
