#pragma once
// The advertising interface the game talks to, and the one place that holds the network in use.
//
//   dg::Ads::sdk().loadRewarded(unitId, dg::AdRequest{}, [](std::shared_ptr<dg::RewardedAd> ad,
//                                                             const dg::AdError* error) { ... });
//
// Every callback of an AdsSdk reaches the game on the main thread, from Ads::update(), however
// the network does its work. A real network plugs in with Ads::install().
#include <functional>
#include <memory>
#include <string>

namespace dg {

/// Public test units: every network answers them with test ads, so they are safe defaults.
inline constexpr const char* kTestRewardedUnit = "test/rewarded";
inline constexpr const char* kTestInterstitialUnit = "test/interstitial";

/// Why a load or a show failed.
struct AdError {
  int code = 0;
  std::string message;
  /// "code N: message", the form the game logs.
  std::string toString() const;
};

/// What a rewarded ad grants once it was watched to its end.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

/// Targeting of one load; empty for now.
struct AdRequest {};

/// A loaded full-screen ad. Main thread only. The events fire once per show.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  /// True while loaded, not yet shown and not destroyed.
  virtual bool canShowAd() const = 0;
  /// Releases the ad; it can no longer be shown. Safe to call twice.
  virtual void destroy() = 0;
  /// The player closed the ad.
  std::function<void()> onAdFullScreenContentClosed;
  /// The ad could not be shown.
  std::function<void(const AdError&)> onAdFullScreenContentFailed;
};

class RewardedAd : public FullScreenAd {
 public:
  /// Shows the ad; onReward runs when it was watched to its end (never when closed early).
  virtual void show(std::function<void(const AdReward&)> onReward) = 0;
};

class InterstitialAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

template <class T>
using AdLoadCallback = std::function<void(std::shared_ptr<T> ad, const AdError* error)>;

/// An advertising network. Callbacks are delivered on the main thread inside update().
class AdsSdk {
 public:
  virtual ~AdsSdk() = default;
  virtual void initialize(std::function<void()> onComplete) = 0;
  /// Exactly one of ad and error is set in the callback.
  virtual void loadRewarded(const std::string& unitId, const AdRequest& request,
                            AdLoadCallback<RewardedAd> done) = 0;
  virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                AdLoadCallback<InterstitialAd> done) = 0;
  /// Main thread, once a frame: advances the network's clock by unscaled seconds and delivers
  /// what finished.
  virtual void update(float unscaledSeconds) = 0;
};

/// Callbacks posted from any thread, run on the main thread by drain(). Thread-safe.
class MainThreadQueue {
 public:
  MainThreadQueue();
  ~MainThreadQueue();
  void post(std::function<void()> fn);
  /// Runs what was posted before the call, in posting order; posts made meanwhile wait for the
  /// next drain. Main thread only.
  void drain();
  size_t pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The network in use. Main thread only.
class Ads {
 public:
  /// The installed network; a SimulatedAdNetwork with default settings when none was installed.
  static AdsSdk& sdk();
  static void install(std::unique_ptr<AdsSdk> sdk);
  static bool installed();
  /// Drops the network (and whatever it had pending): tests, shutdown.
  static void reset();
  /// Ads::sdk().update(dt) when a network is installed.
  static void update(float unscaledSeconds);
};

}  // namespace dg
