#include "Assets/AdManager.h"

#include "engine/ads/Ads.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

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
  sceneListener_ = dg::SceneManager::addSceneLoadedListener([self](int index) {
    if (AdManager* m = self.get()) m->OnSceneLoaded(index);
  });
}

void AdManager::Update() {
  if (!duplicate_ && instance.get() == this) dg::Ads::update(dg::Time::unscaledDeltaTime);
}

void AdManager::OnDestroy() {
  if (sceneListener_) dg::SceneManager::removeSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void AdManager::OnSceneLoaded(int buildIndex) {
  if (buildIndex != 0) return;
  ++scene0LoadCount;
  dg::Log::info("Sahne 0'a %d kez geçildi.", scene0LoadCount);
  if (scene0LoadCount % 3 == 0) ShowInterstitialAd();
}

void AdManager::LoadRewardedAd() {
  if (rewardedAd) {
    rewardedAd->destroy();
    rewardedAd.reset();
  }
  dg::Ref<AdManager> self = this;
  dg::Ads::sdk().loadRewarded(rewardedAdUnitId, dg::AdRequest{},
                              [self](std::shared_ptr<dg::RewardedAd> ad, const dg::AdError* error) {
                                AdManager* m = self.get();
                                if (!m) return;
                                if (!ad || error) {
                                  dg::Log::error("Ödüllü reklam yüklenemedi: %s",
                                                 error ? error->toString().c_str() : "no ad");
                                  return;
                                }
                                m->rewardedAd = ad;
                                ad->onAdFullScreenContentClosed = [self] {
                                  dg::Log::info("Ödüllü reklam kapatıldı.");
                                  if (AdManager* mm = self.get()) mm->LoadRewardedAd();
                                };
                                ad->onAdFullScreenContentFailed = [self](const dg::AdError& e) {
                                  dg::Log::error("Ödüllü reklam tam ekran içeriği açılamadı: %s",
                                                 e.toString().c_str());
                                  if (AdManager* mm = self.get()) mm->LoadRewardedAd();
                                };
                                dg::Log::info("Ödüllü reklam başarıyla yüklendi.");
                              });
}

void AdManager::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->canShowAd()) {
    dg::Log::warning("Ödüllü reklam hazır değil.");
    return;
  }
  rewardedAd->show([](const dg::AdReward& reward) {
    dg::Log::info("Kullanıcı ödül kazandı: %s, miktar: %g", reward.type.c_str(), reward.amount);
    if (onUserEarnedReward.listenerCount() > 0) onUserEarnedReward();
  });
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
          if (AdManager* mm = self.get()) mm->LoadInterstitialAd();
        };
        ad->onAdFullScreenContentFailed = [self](const dg::AdError& e) {
          dg::Log::error("Geçiş reklamı gösterilemedi: %s", e.toString().c_str());
          if (AdManager* mm = self.get()) mm->LoadInterstitialAd();
        };
        dg::Log::info("Geçiş reklamı başarıyla yüklendi.");
      });
}

void AdManager::ShowInterstitialAd() {
  if (interstitialAd && interstitialAd->canShowAd())
    interstitialAd->show();
  else
    dg::Log::warning("Geçiş reklamı hazır değil.");
}
