/*
 * Writes the selected car's best race time into one label per track, once at the start and again
 * when a timed look at the stored car finds another one. shownCar_ holds the car last written,
 * which spares the record loads while nothing changes.
 */
#include "Assets/TrackBestTimes.h"

#include <cstdio>

#include "Assets/RaceRecords.h"
#include "Assets/StoreKeys.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"

void TrackBestTimes::Start() {
  Show(dg::Prefs::get(StoreKeys::SelectedCar));
}

void TrackBestTimes::Update() {
  // The car browser stores every change at once; a few looks a second follow it closely enough.
  untilCheck_ -= dg::Time::unscaledDeltaTime;
  // Counted in unscaled time, so the looks go on at the same pace when game time is slowed.
  if (untilCheck_ > 0.0f) return;
  untilCheck_ = 0.2f;
  const int car = dg::Prefs::get(StoreKeys::SelectedCar);
  if (car != shownCar_) Show(car);
}

void TrackBestTimes::Show(int car) {
  shownCar_ = car;
  for (size_t i = 0; i < labels.size(); ++i) {
    dg::Text* t = labels[i].get();
    if (!t) continue;
    // With firstTrack 2 and no list, label 3 shows track 5; a null label still uses up its index.
    const int track = i < tracks.size() ? tracks[i] : firstTrack + static_cast<int>(i);
    const int day = i < days.size() ? days[i] : 0;
    const int best = RaceRecords::load(track, car, day).race;
    char buf[32], time[24];
    if (best > 0) {
      RaceRecords::formatTime(time, sizeof time, best);
      std::snprintf(buf, sizeof buf, "BEST %s", time);
    } else {
      std::snprintf(buf, sizeof buf, "NO TIME YET");
    }
    t->setText(buf);
  }
}
