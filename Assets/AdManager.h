#pragma once
// The one component that talks to the ad network: keeps a rewarded and an interstitial ad
// loaded, shows an interstitial on every third arrival in the loading scene, shows a rewarded
// ad when the garage asks and announces the reward. Lives for the whole run.
#include <memory>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UiEvent.h"

namespace dg {
class RewardedAd;
class InterstitialAd;
}  // namespace dg

class AdManager : public dg::Component {
 public:
  std::shared_ptr<dg::RewardedAd> rewardedAd;
  std::shared_ptr<dg::InterstitialAd> interstitialAd;
  /// Raised on the main thread when the player earned a reward.
  static inline dg::UiEvent<> onUserEarnedReward;
  /// Ad units: plain settings, the network's public test units until the scene sets real ones.
  std::string rewardedAdUnitId = dg::kTestRewardedUnit;
  std::string interstitialAdUnitId = dg::kTestInterstitialUnit;
  int scene0LoadCount = 0;
  static inline dg::Ref<AdManager> instance;

  void Awake() override;
  void Start() override;
  /// Delivers the network's answers on the main thread.
  void Update() override;
  void OnDestroy() override;

  void ShowRewardedAd();
  void ShowInterstitialAd();
  void LoadRewardedAd();
  void LoadInterstitialAd();
  void OnSceneLoaded(int buildIndex);

  /// True while a full-screen ad covers the game: game time stands still and the game is mute.
  bool covering() const { return covering_; }

  /// A tap on WATCH AD while the next ad is still loading is kept: the ad shows as soon as it
  /// arrives, within kRewardedWaitSeconds of the tap (real time), unless the wish is dropped.
  static constexpr float kRewardedWaitSeconds = 8.0f;
  /// How long "no ad" stays on the button after a load failed for a waiting tap, real seconds.
  static constexpr float kRefusalSeconds = 2.5f;
  /// What a WATCH AD button should say now.
  enum class RewardedState { Ready, Loading, Unavailable };
  RewardedState rewardedState() const;
  /// The player moved on (another car, another screen): a waiting tap shows nothing.
  void dropRewardedWish();

 private:
  void coverOpened(const char* kind);
  void coverClosed(bool watched);
  void showWantedRewarded();
  int sceneListener_ = 0;
  bool duplicate_ = false;
  bool covering_ = false;
  const char* coverKind_ = "";
  bool rewardEarned_ = false;
  float savedTimeScale_ = 1.0f;
  bool rewardedLoading_ = false;
  bool rewardedWanted_ = false;
  double wantedAt_ = 0.0;
  double refusedAt_ = -1e9;
  float savedMasterDb_ = 0.0f;
};
