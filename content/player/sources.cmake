# Sources of the player room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  player/Cars.cpp
  player/RaceControls.cpp
  player/PedalControl.cpp
  player/KeyHints.cpp
  player/PlayerAids.cpp
  player/FirstRaceHints.cpp
  player/PlayerAidsUi.cpp
  player/Autopilot.cpp
)
