# Sources of the player room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  player/Cars.cpp
  player/RaceControls.cpp
  player/PlayerAids.cpp
  player/Autopilot.cpp
)
