#pragma once
// The colours of the game's screens, in one place. The garage draws on light panels in front of
// the room, the settings / pause card is dark. Each keeps the orange it has always shown (the
// garage's is a little deeper); they are two entries, as making them one would change a screen.
#include "engine/core/Math.h"

namespace content::ui::palette {

inline constexpr dg::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
/// Dark text on light panels.
inline constexpr dg::Color kInk{0.12f, 0.14f, 0.20f, 1.0f};
/// Captions beside values: the settings rows, the race clock's labels.
inline constexpr dg::Color kCaption{0.75f, 0.80f, 0.90f, 1.0f};
/// The game's name on the loading screen and the race's title card.
inline constexpr dg::Color kTitle{1.0f, 0.86f, 0.22f, 1.0f};
/// Record times and points.
inline constexpr dg::Color kGold{1.0f, 0.85f, 0.30f, 1.0f};
/// The buy button and the upgrade bars' fill.
inline constexpr dg::Color kGo{0.16f, 0.70f, 0.35f, 1.0f};
/// Sums of money on the dark card, and the unlock cheer.
inline constexpr dg::Color kMoneyText{0.55f, 1.0f, 0.55f, 1.0f};

// --- the garage: light panels over the room ---

inline constexpr dg::Color kGaragePanel{1.0f, 1.0f, 1.0f, 0.88f};
/// Buttons that are not the next step (browse, close, difficulty).
inline constexpr dg::Color kGarageIdle{0.90f, 0.92f, 0.96f, 1.0f};
/// The menu's arrows, RACE, the upgrades and the marks of the current choice.
inline constexpr dg::Color kGarageAccent{1.0f, 0.55f, 0.08f, 1.0f};
/// The money's pill, and the "$" on it.
inline constexpr dg::Color kMoneyPill{0.16f, 0.62f, 0.32f, 1.0f};
inline constexpr dg::Color kMoneySign{0.85f, 1.0f, 0.88f, 1.0f};
/// The dark strip of a locked car, and of the cheer when it unlocks; its "LOCKED".
inline constexpr dg::Color kLockStrip{0.10f, 0.11f, 0.16f, 0.82f};
inline constexpr dg::Color kLocked{1.0f, 0.80f, 0.25f, 1.0f};
/// An upgrade bar's empty part.
inline constexpr dg::Color kBarBack{0.8f, 0.82f, 0.86f, 1.0f};
/// The price on the buy screen: covered by the money, or not.
inline constexpr dg::Color kPriceOk{0.10f, 0.55f, 0.25f, 1.0f};
inline constexpr dg::Color kPriceShort{0.82f, 0.16f, 0.14f, 1.0f};

// --- the settings / pause card: dark, over the dimmed scene ---

inline constexpr dg::Color kCard{0.10f, 0.12f, 0.18f, 0.96f};
/// The card's buttons, and a play option that is off.
inline constexpr dg::Color kCardButton{0.16f, 0.19f, 0.27f, 0.92f};
/// The card's title, its main button, the sliders' fill, and a play option that is on.
inline constexpr dg::Color kCardAccent{1.0f, 0.62f, 0.10f, 1.0f};
/// The sliders' empty track.
inline constexpr dg::Color kSliderTrack{0.04f, 0.05f, 0.08f, 0.9f};

// The race HUD: every panel behind a text is near opaque, so the road never shows through it.
inline constexpr dg::Color kHudPanel{0.06f, 0.07f, 0.11f, 0.9f};
/// The drift bonus badge.
inline constexpr dg::Color kHudBadge{1.0f, 0.45f, 0.1f, 0.95f};

}  // namespace content::ui::palette
