# Sources of the settings room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  settings/SettingsUi.cpp
  settings/PlayOptionsUi.cpp
  settings/ButtonPanelReveal.cpp
)
