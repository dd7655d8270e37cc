# Sources of the records room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  records/RaceClockHud.cpp
)
