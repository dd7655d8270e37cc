# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  CarController.cpp
)
