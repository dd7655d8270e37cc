/*
 * Answers ad loads with ads made up on the spot and plays one shown ad at a time. A load fixes its
 * outcome at once, waits out its latency in Core::timed or on a worker thread, and then puts its
 * answer in the queue that update() drains. Showing parks the ad in Core, where update() counts
 * its time and grants the reward until close() lets it go. Ads and answers hold Core weakly, so
 * those that outlive the network do nothing. Workers touch only the stop flag and the queue; the
 * rest of Core belongs to the main thread and takes no lock.
 */
#include "engine/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/core/Log.h"

namespace dg {

namespace {
constexpr int kNoFill = 3;
constexpr int kNetworkError = 2;
constexpr int kShowError = 1;
}  // namespace

class SimAd;

// The network holds the only lasting shared_ptr to this; ads keep weak ones, so showing closes no
// ownership cycle.
struct SimulatedAdNetwork::Core {
  SimulatedAdSettings settings;
  MainThreadQueue queue;
  std::mt19937 rng;
  int requested = 0;
  int pending = 0;  // main thread's count of unanswered loads

  // Loads waiting in update() time (no worker thread).
  struct Timed {
    float left;
    std::function<void()> answer;
  };
  std::vector<Timed> timed;

  // Worker threads, one per load, each waiting out its latency.
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::vector<std::thread> workers;

  // The ad on screen.
  std::shared_ptr<SimAd> showing;
  float shownFor = 0.0f;
  bool rewarded = false;
  bool rewardGiven = false;
  AdOverlay overlay;

  void close();
};

/// One simulated ad of either kind.
class SimAd : public std::enable_shared_from_this<SimAd> {
 public:
  explicit SimAd(std::weak_ptr<SimulatedAdNetwork::Core> core, bool rewarded)
      : core_(std::move(core)), rewarded_(rewarded) {}
  bool canShow() const { return !shown_ && !destroyed_ && !core_.expired(); }
  void destroy() { destroyed_ = true; }
  void show(FullScreenAd& self, std::function<void(const AdReward&)> onReward);
  std::function<void(const AdReward&)> onReward;
  // The public wrapper that carries the event handlers; its destructor sets this to null, since
  // showing can keep a SimAd alive longer.
  FullScreenAd* self = nullptr;
  bool rewarded() const { return rewarded_; }

 private:
  std::weak_ptr<SimulatedAdNetwork::Core> core_;
  bool rewarded_;
  bool shown_ = false;
  bool destroyed_ = false;
};

namespace {

class SimRewarded : public RewardedAd {
 public:
  explicit SimRewarded(std::shared_ptr<SimAd> ad) : ad_(std::move(ad)) { ad_->self = this; }
  ~SimRewarded() override { ad_->self = nullptr; }
  bool canShowAd() const override { return ad_->canShow(); }
  void destroy() override { ad_->destroy(); }
  void show(std::function<void(const AdReward&)> onReward) override {
    ad_->show(*this, std::move(onReward));
  }

 private:
  std::shared_ptr<SimAd> ad_;
};

class SimInterstitial : public InterstitialAd {
 public:
  explicit SimInterstitial(std::shared_ptr<SimAd> ad) : ad_(std::move(ad)) { ad_->self = this; }
  ~SimInterstitial() override { ad_->self = nullptr; }
  bool canShowAd() const override { return ad_->canShow(); }
  void destroy() override { ad_->destroy(); }
  void show() override { ad_->show(*this, nullptr); }

 private:
  std::shared_ptr<SimAd> ad_;
};

// Events go through the queue so that a handler never runs inside the call that caused it.
void postClosed(MainThreadQueue& q, FullScreenAd& ad) {
  // Copied when posted, so the handler still runs if the ad object is gone by the next drain.
  if (auto fn = ad.onAdFullScreenContentClosed) q.post(std::move(fn));
}
void postFailed(MainThreadQueue& q, FullScreenAd& ad, AdError error) {
  if (auto fn = ad.onAdFullScreenContentFailed) q.post([fn = std::move(fn), error] { fn(error); });
}

}  // namespace

// Either takes the screen or posts a failure; with the network gone neither happens. A refused
// show leaves shown_ unset, so an ad turned away because another was on screen can be tried again.
void SimAd::show(FullScreenAd& ad, std::function<void(const AdReward&)> reward) {
  auto core = core_.lock();
  if (!core) return;
  if (!canShow() || core->settings.failShows || core->showing) {
    const char* why = core->settings.failShows ? "the ad content could not be opened"
                      : core->showing          ? "another ad is on screen"
                                               : "the ad was already shown or destroyed";
    postFailed(core->queue, ad, AdError{kShowError, why});
    return;
  }
  shown_ = true;
  onReward = std::move(reward);
  // Keeps the ad and its reward handler alive even if the game drops its own pointer while the ad
  // plays.
  core->showing = shared_from_this();
  core->shownFor = 0.0f;
  core->rewarded = rewarded_;
  core->rewardGiven = false;
  if (core->settings.drawOverlay) {
    std::weak_ptr<SimulatedAdNetwork::Core> weak = core;
    core->overlay.open(rewarded_, [weak] {
      if (auto c = weak.lock()) c->close();
    });
    core->overlay.setSecondsLeft(core->settings.adSeconds, rewarded_);
  }
}

// Ends the ad for both the overlay's button and closeShowingAd(). Closed before the countdown runs
// out, the ad never earns its reward, as update() grants it only while showing is set; a second
// call does nothing.
void SimulatedAdNetwork::Core::close() {
  if (!showing) return;
  std::shared_ptr<SimAd> ad = std::move(showing);
  showing = nullptr;
  overlay.close();
  if (ad->self) postClosed(queue, *ad->self);
}

SimulatedAdNetwork::SimulatedAdNetwork(const SimulatedAdSettings& settings)
    : core_(std::make_shared<Core>()) {
  setSettings(settings);
}

// The flag is set under the mutex so that a worker between its test and its wait cannot miss the
// wake-up. Joining comes before Core can go, because workers hold a raw pointer to it.
SimulatedAdNetwork::~SimulatedAdNetwork() {
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->stopping = true;
  }
  core_->wake.notify_all();
  for (auto& t : core_->workers) t.join();
  core_->overlay.close();
}

const SimulatedAdSettings& SimulatedAdNetwork::settings() const {
  return core_->settings;
}

void SimulatedAdNetwork::setSettings(const SimulatedAdSettings& s) {
  SimulatedAdSettings v = s;
  // Negated so that NaN fails the test as well: 1.5 becomes 1, -0.5 becomes 0 and NaN becomes 1.
  if (!(v.fillRate >= 0.0f && v.fillRate <= 1.0f)) {
    Log::warning(
        "ads: fill rate %g is outside 0..1; using %g", static_cast<double>(v.fillRate),
        std::isnan(v.fillRate) ? 1.0 : static_cast<double>(std::clamp(v.fillRate, 0.0f, 1.0f)));
    v.fillRate = std::isnan(v.fillRate) ? 1.0f : std::clamp(v.fillRate, 0.0f, 1.0f);
  }
  if (!(v.loadLatency >= 0.0f && std::isfinite(v.loadLatency))) {
    Log::warning("ads: load latency %g is not a duration; using 1 s",
                 static_cast<double>(v.loadLatency));
    v.loadLatency = 1.0f;
  }
  if (!(v.adSeconds >= 0.0f && std::isfinite(v.adSeconds))) {
    Log::warning("ads: ad length %g is not a duration; using 5 s",
                 static_cast<double>(v.adSeconds));
    v.adSeconds = 5.0f;
  }
  core_->settings = v;
  // Restarts the draws on every call, even when the seed is unchanged.
  core_->rng.seed(v.seed);
}

void SimulatedAdNetwork::initialize(std::function<void()> onComplete) {
  if (onComplete) core_->queue.post(std::move(onComplete));
}

template <class Public, class Impl>
static void requestLoad(const std::shared_ptr<SimulatedAdNetwork::Core>& core, bool rewarded,
                        const std::string& unitId, AdLoadCallback<Public> done) {
  SimulatedAdNetwork::Core& c = *core;
  ++c.requested;
  ++c.pending;
  // Decided now, on the main thread, so the draws follow the order of the requests.
  std::optional<AdError> error;
  // A forced failure or an empty id uses up no draw. A draw of 0.3 fills at rate 0.5, while rate 0
  // refuses every one.
  if (c.settings.failLoads)
    error = AdError{kNetworkError, "network unreachable"};
  else if (unitId.empty())
    error = AdError{kNetworkError, "no ad unit id"};
  else if (std::uniform_real_distribution<float>(0.0f, 1.0f)(c.rng) >= c.settings.fillRate)
    error = AdError{kNoFill, "no fill"};

  std::weak_ptr<SimulatedAdNetwork::Core> weak = core;
  auto answer = [weak, rewarded, error, done = std::move(done)] {
    auto strong = weak.lock();
    if (!strong) return;
    // Counted down even without a callback.
    --strong->pending;
    if (!done) return;
    if (error) {
      done(nullptr, &*error);
      return;
    }
    done(std::make_shared<Impl>(std::make_shared<SimAd>(weak, rewarded)), nullptr);
  };
  if (!c.settings.workerThread) {
    // A latency of 0 still waits for the next update(), so the callback never runs inside the load
    // call.
    c.timed.push_back({c.settings.loadLatency, std::move(answer)});
    return;
  }
  const auto wait = std::chrono::duration<float>(c.settings.loadLatency);
  SimulatedAdNetwork::Core* raw = core.get();  // joined in the network's destructor
  c.workers.emplace_back([raw, wait, answer = std::move(answer)]() mutable {
    std::unique_lock<std::mutex> lock(raw->mutex);
    // True means shutdown: the answer is dropped unrun.
    if (raw->wake.wait_for(lock, wait, [raw] { return raw->stopping; })) return;
    lock.unlock();
    raw->queue.post(std::move(answer));
  });
}

void SimulatedAdNetwork::loadRewarded(const std::string& unitId, const AdRequest&,
                                      AdLoadCallback<RewardedAd> done) {
  requestLoad<RewardedAd, SimRewarded>(core_, true, unitId, std::move(done));
}

void SimulatedAdNetwork::loadInterstitial(const std::string& unitId, const AdRequest&,
                                          AdLoadCallback<InterstitialAd> done) {
  requestLoad<InterstitialAd, SimInterstitial>(core_, false, unitId, std::move(done));
}

void SimulatedAdNetwork::update(float dt) {
  Core& c = *core_;
  // A bad step must not spoil the running clocks: one NaN would stay in left and shownFor for
  // good.
  if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
  // Answers that are due, in request order.
  for (auto& t : c.timed) {
    t.left -= dt;
    // Only queued here, because a callback that loads again would grow timed during the loop.
    if (t.left <= 0.0f) c.queue.post(std::move(t.answer));
  }
  std::erase_if(c.timed, [](const Core::Timed& t) { return t.left <= 0.0f; });

  if (c.showing) {
    c.shownFor += dt;
    const float left = std::max(0.0f, c.settings.adSeconds - c.shownFor);
    c.overlay.setSecondsLeft(left, c.rewarded);
    // With adSeconds 0 the reward falls due on the first update after the show. It is queued
    // before any close, so the reward handler runs before the closed one.
    if (c.rewarded && !c.rewardGiven && left <= 0.0f) {
      c.rewardGiven = true;
      if (auto fn = c.showing->onReward) c.queue.post([fn] { fn(AdReward{"Reward", 1.0}); });
    }
  }
  c.queue.drain();
}

bool SimulatedAdNetwork::showing() const {
  return core_->showing != nullptr;
}

float SimulatedAdNetwork::secondsLeft() const {
  if (!core_->showing) return 0.0f;
  return std::max(0.0f, core_->settings.adSeconds - core_->shownFor);
}

void SimulatedAdNetwork::closeShowingAd() {
  core_->close();
}
int SimulatedAdNetwork::loadsRequested() const {
  return core_->requested;
}
int SimulatedAdNetwork::loadsPending() const {
  return core_->pending;
}

}  // namespace dg
