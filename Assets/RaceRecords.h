#pragma once
// Best lap and best race time per track and car, kept in the preference store in hundredths of
// a second (StoreKeys::bestLap and bestRace; 0 or absent: no time yet). A race improves them only
// when it was driven in full: finished at the lap line, every checkpoint of every lap passed, and
// no respawn carried the car past a checkpoint. The track of the day keeps a best per day
// (StoreKeys::bestLapOfDay and bestRaceOfDay).
#include <cstddef>
#include <string>

struct RaceRecords {
  /// The stored bests of one track and car, in hundredths of a second; 0 means none yet.
  struct Best {
    int lap = 0;
    int race = 0;
  };
  /// How a race went, as far as the records care.
  struct Race {
    int time = 0;     ///< hundredths of a second from the start signal to the finish
    int bestLap = 0;  ///< quickest complete lap of this race, 0 when none
    bool finishedAtLine = false;
    bool allCheckpoints = false;
    bool respawnSkip = false;
  };
  /// What settling a race changed.
  struct Outcome {
    bool eligible = false;  ///< the race may set records at all
    bool raceRecord = false;
    bool lapRecord = false;
    Best after;  ///< the bests once this race is counted
  };

  /// Reads the bests; a stored value that is not a positive time reads as none (logged).
  /// day: yyyymmdd of the track of the day, 0 for a fixed track.
  static Best load(int track, int car, int day = 0);
  /// Compares a race with the bests before it. Pure: writes nothing.
  static Outcome settle(const Race& race, const Best& before);
  /// Writes what settle() improved, beside the payout that the caller writes.
  static void store(int track, int car, const Outcome& outcome, int day = 0);

  /// m:ss.cc, e.g. 83.45 s -> "1:23.45"; a negative time shows as "-:--.--".
  static void formatTime(char* out, size_t cap, int hundredths);
  /// A signed difference: "-0.53", "+1:02.10".
  static void formatDelta(char* out, size_t cap, int hundredths);
};
