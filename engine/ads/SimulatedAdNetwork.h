#pragma once
// The shipped network: a stand-in that behaves like a real one. Loads finish after a latency and
// fill at a rate, both settings; showing puts a full-screen ad with a countdown and a close
// button over the game; a rewarded ad watched to the end of its countdown grants its reward.
#include <cstdint>
#include <memory>

#include "engine/ads/Ads.h"

namespace dg {

struct SimulatedAdSettings {
  /// Seconds from a load request to its answer; typical 0.5..3.
  float loadLatency = 1.0f;
  /// Share of loads that return an ad, 0..1 (out-of-range values are clamped).
  float fillRate = 1.0f;
  /// Every load fails (no network).
  bool failLoads = false;
  /// Every show fails (the content cannot open).
  bool failShows = false;
  /// Length of the countdown of an ad, seconds.
  float adSeconds = 5.0f;
  /// true: the latency is waited on a worker thread in real time and the answer is posted to the
  /// main thread; false: the latency is counted in update() seconds, so a run with a fixed frame
  /// time gets the same answers on the same frames (headless runs and tests).
  bool workerThread = false;
  /// Seed of the fill-rate draws (the network's own stream; the game's Random is not touched).
  uint32_t seed = 1;
  /// Draw the ad on a canvas of its own; off, the ad runs without anything on screen.
  bool drawOverlay = true;
};

class SimulatedAdNetwork : public AdsSdk {
 public:
  explicit SimulatedAdNetwork(const SimulatedAdSettings& settings = {});
  ~SimulatedAdNetwork() override;

  void initialize(std::function<void()> onComplete) override;
  void loadRewarded(const std::string& unitId, const AdRequest& request,
                    AdLoadCallback<RewardedAd> done) override;
  void loadInterstitial(const std::string& unitId, const AdRequest& request,
                        AdLoadCallback<InterstitialAd> done) override;
  void update(float unscaledSeconds) override;

  const SimulatedAdSettings& settings() const;
  /// Changes take effect for loads and shows started afterwards.
  void setSettings(const SimulatedAdSettings& settings);
  /// True while an ad is on screen.
  bool showing() const;
  /// Seconds left of the ad on screen (0 when none, or when its countdown ran out).
  float secondsLeft() const;
  /// Presses the ad's close button (what the overlay's button does).
  void closeShowingAd();
  /// Loads asked for so far, and loads still waiting for their answer.
  int loadsRequested() const;
  int loadsPending() const;

  /// The network's state, shared with its ads (internal).
  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace dg
