# Sources of the audio room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  audio/CarSounds.cpp
  audio/CarAudio.cpp
  audio/Music.cpp
  audio/MotorBoxHandOff.cpp
  audio/Sounds.cpp
)
