# Sources of the tracks room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  tracks/TrackData.cpp
  tracks/TrackCatalog.cpp
  tracks/TrackGenerator.cpp
  tracks/NightLights.cpp
  tracks/TrackScene.cpp
  tracks/TrackWorld.cpp
)
