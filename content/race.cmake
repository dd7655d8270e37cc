# Sources of this area, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  RaceContent.cpp
  Hud.cpp
  Sounds.cpp
  Autopilot.cpp
)
