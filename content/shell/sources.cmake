# Sources of the shell room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  shell/Scenes.cpp
  shell/GameStatics.cpp
  shell/ScenePictures.cpp
  shell/SharpPicture.cpp
  shell/NavigatorUi.cpp
  shell/LoadingScene.cpp
)
