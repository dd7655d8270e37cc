#pragma once
// Shapes the garage's screens share, reference px, and the colours only the garage uses.
#include "engine/core/Math.h"

namespace content {

inline constexpr int kPanelRadius = 28;
inline constexpr int kButtonRadius = 26;
/// The menu arrows on the screen's sides; the market's panels sit inside them.
inline constexpr float kArrowWidth = 140.0f;
/// The menu's tabs: a chevron over the name of the item they lead to.
inline constexpr float kTabHeight = 190.0f;
/// Half the computer picture's width on screen, a share of the screen's height.
inline constexpr float kPictureHalfWidth = 0.457f;
/// The round buttons that browse what an item shows (cars, tracks): a dark disc in a light ring.
inline constexpr dg::Color kBrowseRing{0.95f, 0.96f, 0.98f, 0.95f};
inline constexpr dg::Color kBrowseDisc{0.13f, 0.15f, 0.21f, 0.92f};

}  // namespace content
