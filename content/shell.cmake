# Sources of this area, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  ScenePictures.cpp
  NavigatorUi.cpp
  LoadingScene.cpp
  GarageScene.cpp
)
