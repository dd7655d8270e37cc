# Sources of the ui room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  ui/UiKit.cpp
  ui/SafeInset.cpp
  ui/CoverPicture.cpp
)
