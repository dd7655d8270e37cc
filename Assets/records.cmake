# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  RaceRecords.cpp
  RaceClock.cpp
  GhostFile.cpp
  GhostCar.cpp
  GhostSplit.cpp
  TrackBestTimes.cpp
)
