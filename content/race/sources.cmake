# Sources of the race room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  race/RaceContent.cpp
  race/TimeTrialContent.cpp
)
