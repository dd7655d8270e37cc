# Sources of this area, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  RaceWidgets.cpp
  Lamps.cpp
)
