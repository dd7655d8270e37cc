# Sources of the bots room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  bots/BotContent.cpp
  bots/BotDebugLines.cpp
)
