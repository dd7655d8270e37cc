# Sources of this area, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  TrackData.cpp
  TrackScene.cpp
  TrackWorld.cpp
  Cars.cpp
  RaceControls.cpp
  PlayerAids.cpp
)
