# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  AdManager.cpp
  CylinderDragRotator.cpp
  Market.cpp
  MenuController.cpp
  ProgressGuard.cpp
)
