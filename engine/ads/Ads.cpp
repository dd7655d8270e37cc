/*
 * Carries callbacks from other threads to the main thread through a locked list, and keeps the one
 * network in use, which sdk() creates on demand while update() does nothing without one.
 */
#include "engine/ads/Ads.h"

#include <mutex>
#include <vector>

#include "engine/ads/SimulatedAdNetwork.h"

namespace dg {

std::string AdError::toString() const {
  return "code " + std::to_string(code) + ": " + message;
}

struct MainThreadQueue::Impl {
  mutable std::mutex mutex;
  std::vector<std::function<void()>> posted;
};

MainThreadQueue::MainThreadQueue() : impl_(std::make_unique<Impl>()) {}
MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->posted.push_back(std::move(fn));
}

void MainThreadQueue::drain() {
  std::vector<std::function<void()>> batch;
  {
    // Swapping under the lock and calling after it lets a callback post again without deadlocking
    // on the non-recursive mutex.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    batch.swap(impl_->posted);
  }
  for (auto& fn : batch)
    if (fn) fn();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->posted.size();
}

namespace {
std::unique_ptr<AdsSdk>& current() {
  static std::unique_ptr<AdsSdk> sdk;
  return sdk;
}
}  // namespace

AdsSdk& Ads::sdk() {
  if (!current()) current() = std::make_unique<SimulatedAdNetwork>();
  return *current();
}

// The replaced network is destroyed here, so references from sdk() must not be kept across this
// call.
void Ads::install(std::unique_ptr<AdsSdk> sdk) {
  current() = std::move(sdk);
}
bool Ads::installed() {
  return current() != nullptr;
}
void Ads::reset() {
  current().reset();
}

void Ads::update(float unscaledSeconds) {
  if (current()) current()->update(unscaledSeconds);
}

}  // namespace dg
