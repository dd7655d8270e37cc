# Sources of the hud room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  hud/Hud.cpp
  hud/RaceWidgets.cpp
  hud/GaugeScale.cpp
  hud/ResultEquation.cpp
  hud/Lamps.cpp
)
