/*
 * Keeps the choice between race and time trial in the preferences, reading it afresh at each call,
 * and works out a trial's payout and the text and colour of a split against the ghost.
 */
#include "Assets/TimeTrial.h"

#include <algorithm>

#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

bool TimeTrial::chosen() {
  const int mode = dg::Prefs::get(StoreKeys::RaceMode);
  if (mode == 0 || mode == 1) return mode == 1;
  dg::Log::warning("stored race mode %d is neither 0 (race) nor 1 (time trial); racing", mode);
  return false;
}

void TimeTrial::choose(bool timeTrial) {
  dg::Prefs::set(StoreKeys::RaceMode, timeTrial ? 1 : 0);
}

int TimeTrial::prize(int points) {
  return std::max(0, points);
}

TimeTrial::SplitLook TimeTrial::splitLook(bool ghost, int hundredths) {
  SplitLook look;
  if (!ghost) {
    look.text = kNoGhost;
    look.color = kNoGhostColor;
    return look;
  }
  // A level split is settled here, so the sign tests below only part ahead from behind: -42 gives
  // Ahead in kAhead.
  if (hundredths == 0) {
    look.against = Against::Level;
    look.text = "0.00";
    look.color = kLevel;
    return look;
  }
  char buf[24];
  RaceRecords::formatDelta(buf, sizeof buf, hundredths);
  look.text = buf;
  look.against = hundredths < 0 ? Against::Ahead : Against::Behind;
  look.color = hundredths < 0 ? kAhead : kBehind;
  return look;
}
