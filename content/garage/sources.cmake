# Sources of the garage room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  garage/GarageScene.cpp
  garage/GarageRoom.cpp
  garage/TrackStrip.cpp
  garage/WatchAdLabel.cpp
)
