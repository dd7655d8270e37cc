# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  PlayerSO.cpp
  PlayerManager.cpp
  SteeringWheelController.cpp
  RaceCarController.cpp
  CameraFollow.cpp
  CarInfo.cpp
  PlayOptions.cpp
)
