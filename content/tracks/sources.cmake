# Sources of the tracks room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  tracks/TrackData.cpp
  tracks/TrackScene.cpp
  tracks/TrackWorld.cpp
)
