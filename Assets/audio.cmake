# Sources of this area, relative to Assets/.
list(APPEND DG_GAME_SOURCES
  CarAudioManager.cpp
  CarVoice.cpp
)
