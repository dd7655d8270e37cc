# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  GameManager.cpp
  TimeTrial.cpp
  WayPoint.cpp
  WayPointManager.cpp
  DriftTraces.cpp
  UpgradeManager.cpp
  UpgradeScript.cpp
  SoundManager.cpp
)
