#pragma once
// Shapes the garage's screens share, reference px.

namespace content {

inline constexpr int kPanelRadius = 28;
inline constexpr int kButtonRadius = 26;
/// The menu arrows on the screen's sides; the market's panels sit inside them.
inline constexpr float kArrowWidth = 120.0f;

}  // namespace content
