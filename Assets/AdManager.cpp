/*
 * Runs a rewarded and an interstitial ad through a cycle of load, show, close and reload, on one
 * object that outlives scene changes. A load callback stores the ad and hooks its closed and
 * failed events; either event ends the cover and starts the next load. coverOpened stops game time
 * and mutes the master volume, coverClosed puts both back, and covering_ pairs the two. A rewarded
 * request that finds no ad ready leaves a timestamped wish for the load callback to serve or drop.
 * Callbacks hold a dg::Ref and look the manager up again, so a late one does not touch a destroyed
 * manager.
 */
#include "Assets/AdManager.h"

#include "engine/ads/Ads.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

// The first manager to wake claims instance. A later one only marks itself and asks for its
// object's destruction; duplicate_ keeps Start and Update idle should they still run before that
// takes effect.
void AdManager::Awake() {
  AdManager* live = instance.get();
  if (live && live != this) {
    duplicate_ = true;
    dg::GameObject::destroy(&gameObject());
    return;
  }
  instance = this;
  dg::SceneManager::dontDestroyOnLoad(&gameObject());
}

void AdManager::Start() {
  if (duplicate_) return;
  dg::Ads::sdk().initialize([] {});
  LoadRewardedAd();
  LoadInterstitialAd();
  dg::Ref<AdManager> self = this;
  // The returned id is kept for OnDestroy to unregister; 0 means nothing was registered, as with a
  // duplicate.
  sceneListener_ = dg::SceneManager::addSceneLoadedListener([self](int index) {
    if (AdManager* m = self.get()) m->OnSceneLoaded(index);
  });
}

void AdManager::Update() {
  // Unscaled time, because coverOpened sets timeScale to 0 and a scaled delta would stand still
  // for as long as the ad is up.
  if (!duplicate_ && instance.get() == this) dg::Ads::update(dg::Time::unscaledDeltaTime);
}

void AdManager::OnDestroy() {
  if (sceneListener_) dg::SceneManager::removeSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void AdManager::OnSceneLoaded(int buildIndex) {
  rewardedWanted_ = false;  // a tap in the scene left behind is not carried into the next
  if (buildIndex != 0) return;
  ++scene0LoadCount;
  dg::Log::info("Sahne 0'a %d kez geçildi.", scene0LoadCount);
  // Arrivals 3, 6, 9 and so on ask for an interstitial. One that is not ready at that moment is
  // skipped, not queued.
  if (scene0LoadCount % 3 == 0) ShowInterstitialAd();
}

// Lets go of the current ad before asking for the next, so rewardedAd is null until the callback
// stores a new one and ShowRewardedAd takes its waiting path meanwhile.
void AdManager::LoadRewardedAd() {
  if (rewardedAd) {
    rewardedAd->destroy();
    rewardedAd.reset();
  }
  dg::Ref<AdManager> self = this;
  // Set before the request, so a callback that runs at once still leaves it false.
  rewardedLoading_ = true;
  dg::Ads::sdk().loadRewarded(rewardedAdUnitId, dg::AdRequest{},
                              [self](std::shared_ptr<dg::RewardedAd> ad, const dg::AdError* error) {
                                AdManager* m = self.get();
                                if (!m) return;
                                m->rewardedLoading_ = false;
                                if (!ad || error) {
                                  dg::Log::error("Ödüllü reklam yüklenemedi: %s",
                                                 error ? error->toString().c_str() : "no ad");
                                  // Only a failure with a tap waiting opens the refusal window; a
                                  // failed background load leaves the button as it was.
                                  if (m->rewardedWanted_) m->refusedAt_ = dg::Time::unscaledTime;
                                  m->rewardedWanted_ = false;
                                  return;
                                }
                                m->rewardedAd = ad;
                                m->showWantedRewarded();
                                ad->onAdFullScreenContentClosed = [self] {
                                  dg::Log::info("Ödüllü reklam kapatıldı.");
                                  if (AdManager* mm = self.get()) {
                                    // Closing alone does not prove a reward. coverOpened clears
                                    // rewardEarned_ and the show callback sets it, so the flag
                                    // tells whether this ad was watched.
                                    mm->coverClosed(mm->rewardEarned_);
                                    mm->LoadRewardedAd();
                                  }
                                };
                                ad->onAdFullScreenContentFailed = [self](const dg::AdError& e) {
                                  dg::Log::error("Ödüllü reklam tam ekran içeriği açılamadı: %s",
                                                 e.toString().c_str());
                                  if (AdManager* mm = self.get()) {
                                    mm->coverClosed(false);
                                    mm->LoadRewardedAd();
                                  }
                                };
                                dg::Log::info("Ödüllü reklam başarıyla yüklendi.");
                              });
}

void AdManager::ShowRewardedAd() {
  if (covering_) return;  // one full-screen ad at a time
  if (!rewardedAd || !rewardedAd->canShowAd()) {
    dg::Log::warning("Ödüllü reklam hazır değil.");
    // The tap is kept until the ad arrives; a failed load is tried again.
    rewardedWanted_ = true;
    // A repeated tap renews the timestamp, so the wait counts from the latest one.
    wantedAt_ = dg::Time::unscaledTime;
    // A load already under way will serve the tap from its callback; a second request would only
    // discard its result.
    if (!rewardedLoading_) LoadRewardedAd();
    return;
  }
  rewardedWanted_ = false;
  // The cover opens before show(), so a failure reported from inside that call finds covering_ set
  // and can be undone by coverClosed.
  coverOpened("rewarded");
  dg::Ref<AdManager> self = this;
  rewardedAd->show([self](const dg::AdReward& reward) {
    dg::Log::info("Kullanıcı ödül kazandı: %s, miktar: %g", reward.type.c_str(), reward.amount);
    if (AdManager* m = self.get()) m->rewardEarned_ = true;
    // The event is static and is raised even when the manager itself is gone.
    if (onUserEarnedReward.listenerCount() > 0) onUserEarnedReward();
  });
}

void AdManager::showWantedRewarded() {
  if (!rewardedWanted_) return;
  // Spent before the checks, so a late or blocked wish does not linger. With a tap at 10.0 s, an
  // ad arriving at 17.5 s is shown; one arriving at 18.5 s is past the 8 s limit and stays loaded
  // for the next tap.
  rewardedWanted_ = false;
  if (covering_ || dg::Time::unscaledTime - wantedAt_ > kRewardedWaitSeconds) return;
  ShowRewardedAd();
}

// A waiting tap outranks a recent refusal, so tapping again turns the button back to Loading at
// once. Ready does not promise a loaded ad, only that no tap is waiting and no refusal is recent.
// refusedAt_ starts far in the past, so Unavailable needs a real refusal.
AdManager::RewardedState AdManager::rewardedState() const {
  if (rewardedWanted_) return RewardedState::Loading;
  if (dg::Time::unscaledTime - refusedAt_ < kRefusalSeconds) return RewardedState::Unavailable;
  return RewardedState::Ready;
}

void AdManager::dropRewardedWish() {
  rewardedWanted_ = false;
}

void AdManager::LoadInterstitialAd() {
  // The destroyed ad stays in the field until a new one arrives; it can no longer be shown.
  if (interstitialAd) interstitialAd->destroy();
  dg::Ref<AdManager> self = this;
  dg::Ads::sdk().loadInterstitial(
      interstitialAdUnitId, dg::AdRequest{},
      [self](std::shared_ptr<dg::InterstitialAd> ad, const dg::AdError* error) {
        AdManager* m = self.get();
        if (!m) return;
        if (!ad || error) {
          dg::Log::error("Geçiş reklamı yüklenemedi: %s",
                         error ? error->toString().c_str() : "no ad");
          return;
        }
        m->interstitialAd = ad;
        ad->onAdFullScreenContentClosed = [self] {
          dg::Log::info("Geçiş reklamı kapatıldı.");
          if (AdManager* mm = self.get()) {
            // There is no reward to earn here, so closing counts as watched.
            mm->coverClosed(true);
            mm->LoadInterstitialAd();
          }
        };
        ad->onAdFullScreenContentFailed = [self](const dg::AdError& e) {
          dg::Log::error("Geçiş reklamı gösterilemedi: %s", e.toString().c_str());
          if (AdManager* mm = self.get()) {
            mm->coverClosed(false);
            mm->LoadInterstitialAd();
          }
        };
        dg::Log::info("Geçiş reklamı başarıyla yüklendi.");
      });
}

void AdManager::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->canShowAd()) {
    coverOpened("interstitial");
    interstitialAd->show();
  } else
    dg::Log::warning("Geçiş reklamı hazır değil.");
}

void AdManager::coverOpened(const char* kind) {
  // A second opening would save the stopped clock and the muted volume as the state to return to.
  if (covering_) return;
  covering_ = true;
  coverKind_ = kind;
  rewardEarned_ = false;
  // The world stands still behind the ad: no countdown, no bots, no routines on game time.
  savedTimeScale_ = dg::Time::timeScale;
  dg::Time::timeScale = 0.0f;
  dg::AudioMixer& mixer = dg::Audio::mixer();
  // If the level cannot be read, 0 dB (unity gain) becomes the level to restore.
  if (!mixer.getFloat("Master", savedMasterDb_)) savedMasterDb_ = 0.0f;
  mixer.setFloat("Master", dg::AudioMixer::kMinDecibels);
  dg::Events::emit("ad_open", {{"kind", kind}});
}

// Undoes coverOpened once; a call with no cover open changes nothing and emits no event. A game
// that was already paused has 0 saved and stays paused.
void AdManager::coverClosed(bool watched) {
  if (!covering_) return;
  covering_ = false;
  // Resume as things stood, unless something else (a scene change) has set the clock since.
  if (dg::Time::timeScale == 0.0f) dg::Time::timeScale = savedTimeScale_;
  float now = 0.0f;
  dg::AudioMixer& mixer = dg::Audio::mixer();
  // The volume is put back only while it still sits at the floor, so a level set by other code
  // during the ad stands.
  if (mixer.getFloat("Master", now) && now <= dg::AudioMixer::kMinDecibels)
    mixer.setFloat("Master", savedMasterDb_);
  dg::Events::emit("ad_close", {{"kind", coverKind_}, {"watched", watched}});
}
