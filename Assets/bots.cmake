# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  Bot/BotSO.cpp
  Bot/BotBrain.cpp
  Bot/BotManager.cpp
  Bot/BotStartingState.cpp
  Bot/BotSpeedingState.cpp
  Bot/BotSlowingState.cpp
  Bot/BotStunnedState.cpp
  BotAttackState.cpp
  BotFlippingState.cpp
  BotReboundingState.cpp
  BotFindDestination.cpp
)
