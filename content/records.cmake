# Sources of this area, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  RaceClockHud.cpp
)
