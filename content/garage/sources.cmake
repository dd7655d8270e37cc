# Sources of the garage room, relative to content/.
list(APPEND DG_CONTENT_SOURCES
  garage/GarageScene.cpp
  garage/GarageRoom.cpp
  garage/TrackStrip.cpp
  garage/RaceModeToggle.cpp
  garage/MarketUi.cpp
  garage/GarageLook.cpp
  garage/HoldBelowTop.cpp
  garage/ColourMark.cpp
  garage/UnlockCheer.cpp
  garage/HugLeftOf.cpp
  garage/ChosenUpgrade.cpp
  garage/WatchAdLabel.cpp
  garage/CarCard.cpp
  garage/ClearOf.cpp
  garage/MenuTabs.cpp
  garage/LabelFit.cpp
)
