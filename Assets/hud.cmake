# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  GaugeController.cpp
  MiniMap.cpp
  WorldCanvasFollower.cpp
  Arrow.cpp
  FPSDisplay.cpp
  Test.cpp
  ScreenEffects.cpp
  ParticlesFollow.cpp
  LampManager.cpp
  ProximityLamp.cpp
)
