/*
 * Runs the garage menu: paging between its four stations, choosing car, colour, track and
 * difficulty, and starting the race. Start repairs the stored choices before it shows them, and
 * later handlers update the members, the scene and the preferences together. iteratorCar is the
 * car being looked at and may be locked, while selectedCar is the one stored for racing.
 * ChangeMenuItem moves canvas, camera, lights and door to the page in menuItem. StartRace hands
 * over through the SelectedMap preference and scene 0.
 */
#include "Assets/MenuController.h"

#include <algorithm>
#include <string>

#include "Assets/AdManager.h"
#include "Assets/Market.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"

namespace {

// Gives null both for an index outside the list and for an empty reference, so callers need a
// single check.
template <class T>
T* at(const std::vector<dg::Ref<T>>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get()
                                                        : nullptr;
}

void setActive(dg::GameObject* o, bool on) {
  if (o) o->setActive(on);
}

// A buy screen left open would sell at the price of the car and level it was opened for.
void hideBuyScreen() {
  if (Market* market = Market::instance.get()) market->HideBuyScreen();
}

// A renderer with too few materials gives null instead of an out-of-range access.
dg::Material* firstMaterial(dg::MeshRenderer* r, int index = 0) {
  return r && r->materialCount() > index ? r->material(index) : nullptr;
}

}  // namespace

// Car 0 is free and needs no stored unlock, so there is always a car to fall back on.
bool MenuController::isUnlocked(int car) {
  return car == 0 || dg::Prefs::get(StoreKeys::carUnlocked(car)) != 0;
}

void MenuController::playSound(bool change) {
  if (SoundManager* sm = SoundManager::instance.get())
    sm->PlaySound(change ? sm->Change.get() : sm->Button.get());
}

void MenuController::OnEnable() {
  dg::Ref<MenuController> self = this;
  // The reward does not say which car it is for: UnlockCar applies it to the car on show when it
  // arrives.
  rewardListener_ = AdManager::onUserEarnedReward.addListener(this, [self] {
    if (MenuController* m = self.get()) m->UnlockCar();
  });
}

void MenuController::OnDisable() {
  if (rewardListener_) AdManager::onUserEarnedReward.removeListener(rewardListener_);
  // Zero stands for no listener, so a second disable removes nothing.
  rewardListener_ = 0;
}

void MenuController::Start() {
  for (auto& r : reklamButtons)
    if (dg::Button* b = r.get())
      b->onClick.addListener(this, [] {
        if (AdManager* ads = AdManager::instance.get())
          ads->ShowRewardedAd();
        else
          dg::Log::warning("Ödüllü reklam hazır değil.");
      });

  const int firstTrack = trackOrder.empty() ? kFirstTrack : trackOrder.front();
  // RealSelectedMap is the lasting choice. SelectedMap is set to 1 on quitting, so it is restored
  // from here.
  int map = dg::Prefs::get(StoreKeys::RealSelectedMap);
  if (std::find(trackOrder.begin(), trackOrder.end(), map) == trackOrder.end()) {
    dg::Log::warning("RealSelectedMap %d is not a track, choosing track %d", map, firstTrack);
    map = firstTrack;
  }
  dg::Prefs::set(StoreKeys::RealSelectedMap, map);
  dg::Prefs::set(StoreKeys::SelectedMap, map);

  int car = dg::Prefs::get(StoreKeys::SelectedCar);
  // The range is tested first, so isUnlocked is asked only about cars that exist.
  if (car < 0 || car >= kCarCount || !isUnlocked(car)) {
    dg::Log::warning("SelectedCar %d is not an unlocked car, choosing car 0", car);
    car = 0;
    dg::Prefs::set(StoreKeys::SelectedCar, car);
  }
  // Both start on the same car; they part once the player browses to a locked one.
  selectedCar = iteratorCar = car;
  selectedVariant = dg::Prefs::get(StoreKeys::SelectedVariant);
  selectedMap = map;

  CarLightTweens.assign(CarLights.size(), dg::TweenHandle{});
  UpgradeLightTweens.assign(UpgradeLights.size(), dg::TweenHandle{});
  showTrackPicture();

  int zorluk = dg::Prefs::get(StoreKeys::Zorluk);
  if (zorluk < 0 || zorluk >= static_cast<int>(ZorlukTicks.size())) {
    dg::Log::warning("Zorluk %d is not a difficulty, showing Easy", zorluk);
    zorluk = 0;
  }
  setActive(at(ZorlukTicks, zorluk), true);

  canvasTweens.assign(Canvases.size(), dg::TweenHandle{});
  if (dg::PanelGroup* p = at(Canvases, menuItem)) {
    dg::Ref<MenuController> self = this;
    // Input is enabled only when the fade ends, and for the page that is current at that moment.
    p->fade(1.0f, 0.6f).onComplete([self] {
      MenuController* m = self.get();
      if (!m) return;
      if (dg::PanelGroup* cur = at(m->Canvases, m->menuItem)) cur->interactable = true;
    });
  }
  if (dg::PanelGroup* l = loadingCanvasGroup.get()) l->fade(0.0f, 0.4f);

  // One car on the turntable: the room may have been built showing a car the store selected but
  // never unlocked.
  for (auto& c : Cars)
    if (dg::Transform* t = c.get()) t->gameObject().setActive(false);
  for (auto& sel : ColorSelectors) setActive(sel.get(), false);
  if (dg::Transform* t = at(Cars, selectedCar)) t->gameObject().setActive(true);
  setActive(at(ColorSelectors, selectedCar), true);
  // Needs selectedCar to be settled, because that decides whether the variant is read as a texture
  // or a tint.
  PickColor(selectedVariant);

  // Car 0 has no lock, so CarLocks[0] belongs to car 1.
  for (size_t k = 0; k < CarLocks.size(); ++k)
    if (isUnlocked(static_cast<int>(k) + 1)) setActive(CarLocks[k].get(), false);
}

void MenuController::OnApplicationQuit() {
  // Only SelectedMap is overwritten; the player's track survives in RealSelectedMap.
  dg::Prefs::set(StoreKeys::SelectedMap, 1);
}

// Track choices are scene numbers, while pictures and marks go by position in trackOrder: with an
// order of 2, 3, scene 3 is slot 1. A scene outside the order gives -1.
int MenuController::selectedMapSlot() const {
  const auto it = std::find(trackOrder.begin(), trackOrder.end(), selectedMap);
  return it == trackOrder.end() ? -1 : static_cast<int>(it - trackOrder.begin());
}

void MenuController::showTrackPicture() {
  const int i = selectedMapSlot();
  // With slot -1 no mark matches, so all of them go out.
  for (size_t k = 0; k < MapMarks.size(); ++k)
    setActive(MapMarks[k].get(), static_cast<int>(k) == i);
  if (i < 0 || static_cast<size_t>(i) >= MapSS.size()) return;
  if (dg::Material* m = firstMaterial(PCEkrani.get(), 1))
    m->setTexture("_EmissionMap", MapSS[static_cast<size_t>(i)]);
}

void MenuController::ChangeMenuItem(bool right) {
  playSound(false);
  hideBuyScreen();
  // Keeps menuItem within 0..3. At either end the page stays the same, but the rest of the method
  // still runs.
  if (right && menuItem <= 2) ++menuItem;
  if (!right && menuItem >= 1) --menuItem;

  // Fades left from the previous change are stopped first, so that two do not drive the same
  // panel.
  for (auto& t : canvasTweens) t.kill();
  canvasTweens.resize(Canvases.size());
  for (size_t i = 0; i < Canvases.size(); ++i) {
    if (static_cast<int>(i) == menuItem) continue;
    dg::PanelGroup* p = Canvases[i].get();
    if (!p) continue;
    dg::Ref<dg::PanelGroup> ref = p;
    // A panel is switched off only after its fade, so it stays visible while it goes out.
    canvasTweens[i] = p->fade(0.0f, 0.3f).onComplete([ref] {
      if (dg::PanelGroup* g = ref.get()) g->gameObject().setActive(false);
    });
  }
  if (dg::PanelGroup* cur = at(Canvases, menuItem)) {
    cur->gameObject().setActive(true);
    dg::Ref<dg::PanelGroup> ref = cur;
    dg::Ref<MenuController> self = this;
    dg::Sequence seq;
    // The new page waits a second, well past the 0.3 s in which the old ones fade out.
    seq.appendInterval(1.0f);
    seq.appendCallback([ref, self] {
      dg::PanelGroup* g = ref.get();
      if (!g) return;
      // Page 1 does not call SetUpgradeCar below, so its stand cars are put away here, about 1.3 s
      // after the change. The call goes by the menuItem of that moment.
      g->fade(1.0f, 0.3f).onComplete([self] {
        if (MenuController* m = self.get()) m->SetUpgradeCar();
      });
    });
  }

  switch (menuItem) {
    case 0:
      ChangeCamera(UpgradeCam.get());
      CarLightsClose();
      DoorClose();
      SetUpgradeCar();
      UpgradeLightsOpen();
      // The selected car may have changed on another page, so the levels shown are read again.
      if (Market* market = Market::instance.get()) market->Refresh();
      break;
    case 1:
      ChangeCamera(PCCam.get());
      CarLightsClose();
      DoorClose();
      UpgradeLightsClose();
      break;
    case 2:
      ChangeCamera(CarCam.get());
      CarLightsOpen();
      DoorClose();
      SetUpgradeCar();
      UpgradeLightsClose();
      break;
    // menuItem never leaves 0..3 here, so this is page 3, the door.
    default:
      ChangeCamera(DoorCam.get());
      CarLightsClose();
      DoorOpen();
      SetUpgradeCar();
      UpgradeLightsClose();
      break;
  }
}

void MenuController::ChangeCamera(dg::VirtualCamera* cam) {
  // All four are lowered first so that at most one camera holds priority 1; a null cam leaves them
  // all at 0.
  for (dg::VirtualCamera* c : {PCCam.get(), CarCam.get(), DoorCam.get(), UpgradeCam.get()})
    if (c) c->priority = 0;
  if (cam) cam->priority = 1;
}

void MenuController::DoorOpen() {
  // A longer animationTime means a slower animation: 2 s gives a speed of 0.5. Zero or less falls
  // back to 1 and avoids the division.
  const float speed = animationTime > 0.0f ? 1.0f / animationTime : 1.0f;
  if (dg::Animator* d = Door.get()) d->setFloat("DoorSpeed", speed);
  if (dg::Animator* s = Sun.get()) s->setFloat("SunSpeed", speed);
  // The speeds are set before the flags, so the movement starts at the right pace.
  if (dg::Animator* d = Door.get()) d->setBool("IsOpen", true);
  if (dg::Animator* s = Sun.get()) s->setBool("IsOpen", true);
}

void MenuController::DoorClose() {
  const float speed = animationTime > 0.0f ? 1.0f / animationTime : 1.0f;
  if (dg::Animator* d = Door.get()) d->setFloat("DoorSpeed", speed);
  if (dg::Animator* s = Sun.get()) s->setFloat("SunSpeed", speed);
  if (dg::Animator* d = Door.get()) d->setBool("IsOpen", false);
  if (dg::Animator* s = Sun.get()) s->setBool("IsOpen", false);
}

void MenuController::lightsTo(std::vector<dg::Ref<dg::Light>>& lights,
                              std::vector<dg::TweenHandle>& tweens, float intensity,
                              float seconds) {
  // Each light has one handle at its own index. Old tweens are killed before the resize, while
  // their handles still exist.
  for (auto& t : tweens) t.kill();
  tweens.resize(lights.size());
  for (size_t i = 0; i < lights.size(); ++i) {
    dg::Light* l = lights[i].get();
    if (!l) continue;
    dg::Ref<dg::Light> ref = l;
    // The getter reads the light's present intensity, so lights reversed halfway carry on from
    // there instead of jumping. Both lambdas hold a Ref and cope with a light that is gone.
    tweens[i] = dg::Tween::floatTo(
        l, [ref] { return ref ? ref->intensity : 0.0f; },
        [ref](float v) {
          if (dg::Light* x = ref.get()) x->intensity = v;
        },
        intensity, seconds);
  }
}

void MenuController::CarLightsOpen() {
  lightsTo(CarLights, CarLightTweens, 50.0f, 4.0f);
}
void MenuController::CarLightsClose() {
  lightsTo(CarLights, CarLightTweens, 0.0f, 0.3f);
}
void MenuController::UpgradeLightsOpen() {
  lightsTo(UpgradeLights, UpgradeLightTweens, 50.0f, 0.3f);
}
void MenuController::UpgradeLightsClose() {
  lightsTo(UpgradeLights, UpgradeLightTweens, 0.0f, 0.3f);
}

void MenuController::SetUpgradeCar() {
  // Page 0 only switches the selected car's stand model on; the other pages switch every stand
  // model off.
  if (menuItem == 0) {
    if (dg::Transform* t = at(UpgradeCars, selectedCar)) t->gameObject().setActive(true);
    return;
  }
  for (auto& c : UpgradeCars)
    if (dg::Transform* t = c.get()) t->gameObject().setActive(false);
}

void MenuController::ChangeSelectedCar(bool right) {
  const int before = iteratorCar;
  if (right && iteratorCar <= 2) ++iteratorCar;
  if (!right && iteratorCar >= 1) --iteratorCar;
  // Browsing to a locked car leaves the selection alone: from car 1 to a locked car 2, iteratorCar
  // becomes 2 while selectedCar, the value stored below, stays 1.
  if (iteratorCar != before && isUnlocked(iteratorCar)) selectedCar = iteratorCar;
  hideBuyScreen();
  // A tap on another car's WATCH AD that still waits for its ad is not this car's.
  if (iteratorCar != before)
    if (AdManager* ads = AdManager::instance.get()) ads->dropRewardedWish();

  for (auto& c : Cars)
    if (dg::Transform* t = c.get()) t->gameObject().setActive(false);
  for (auto& s : ColorSelectors) setActive(s.get(), false);
  // Shows the car being browsed, locked or not, so the player can see what an unlock would give.
  if (dg::Transform* t = at(Cars, iteratorCar)) t->gameObject().setActive(true);
  setActive(at(ColorSelectors, iteratorCar), true);
  dg::Prefs::set(StoreKeys::SelectedCar, selectedCar);
  playSound(true);
}

void MenuController::UnlockCar() {
  // Car 0 needs no unlock, and the check also keeps the lock index below from going negative.
  if (iteratorCar < 1 || iteratorCar >= kCarCount) return;
  dg::PrefsTransaction unlock;  // the unlock and its selection land together
  dg::Prefs::set(StoreKeys::carUnlocked(iteratorCar), 1);
  setActive(at(CarLocks, iteratorCar - 1), false);
  // An unlocked car becomes the selected one at once, without browsing to it again.
  selectedCar = iteratorCar;
  dg::Prefs::set(StoreKeys::SelectedCar, selectedCar);
  (void)unlock.commit();
  // The buy screen may still be bound to the car that was selected before.
  hideBuyScreen();
}

void MenuController::PickZorluk(int zorluk) {
  // Refused before any tick is cleared, so a bad value leaves the shown and stored difficulty as
  // they were.
  if (zorluk < 0 || zorluk >= static_cast<int>(ZorlukTicks.size())) {
    dg::Log::warning("Zorluk %d is not a difficulty", zorluk);
    return;
  }
  for (auto& t : ZorlukTicks) setActive(t.get(), false);
  setActive(at(ZorlukTicks, zorluk), true);
  dg::Prefs::set(StoreKeys::Zorluk, zorluk);
  playSound(true);
}

// Car 1 changes its main texture, while cars 0, 2 and 3 take the tint of the pressed button's
// image. The turntable and stand models are painted alike. A button outside the range returns
// before the preference is written, so the stored variant is kept.
void MenuController::PickColor(int button) {
  std::vector<dg::Image*> images;
  if (dg::GameObject* selector = at(ColorSelectors, selectedCar))
    selector->getComponentsInChildren(images, true);
  dg::MeshRenderer* garageCar = nullptr;
  dg::MeshRenderer* standCar = nullptr;
  if (dg::Transform* t = at(Cars, selectedCar))
    garageCar = t->gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  if (dg::Transform* t = at(UpgradeCars, selectedCar))
    standCar = t->gameObject().getComponentInChildren<dg::MeshRenderer>(true);
  playSound(true);

  if (selectedCar == 1) {
    if (button < 0 || static_cast<size_t>(button) >= ArcadeColors.size()) {
      dg::Log::warning("car 1 has no colour %d", button);
      return;
    }
    for (dg::MeshRenderer* r : {garageCar, standCar})
      if (dg::Material* m = firstMaterial(r))
        m->setTexture("_MainTex", ArcadeColors[static_cast<size_t>(button)]);
  } else if (selectedCar == 0 || selectedCar == 2 || selectedCar == 3) {
    // The first image in the list is skipped, so button n reads image n + 1: five images allow
    // buttons 0 to 3.
    if (button < 0 || static_cast<size_t>(button) + 1 >= images.size()) {
      dg::Log::warning("car %d has no colour %d", selectedCar, button);
      return;
    }
    SelectedCarColor = images[static_cast<size_t>(button) + 1]->color;
    for (dg::MeshRenderer* r : {garageCar, standCar})
      if (dg::Material* m = firstMaterial(r)) m->setColor("_Color", SelectedCarColor);
  }
  dg::Prefs::set(StoreKeys::SelectedVariant, button);
}

void MenuController::ChangeMap(bool right) {
  // Stops at either end of the strip, as the two-track arrows always did.
  const int slot = selectedMapSlot();
  // An empty order gives -1 here; the max below keeps the upper bound of std::clamp from falling
  // under the lower one, which would be undefined.
  const int last = static_cast<int>(trackOrder.size()) - 1;
  // With two tracks, right from slot 1 asks for 2 and is held at 1. An unknown track starts again
  // at slot 0.
  const int next = slot < 0 ? 0 : std::clamp(slot + (right ? 1 : -1), 0, std::max(0, last));
  if (!trackOrder.empty()) SelectMap(trackOrder[static_cast<size_t>(next)]);
}

void MenuController::SelectMap(int scene) {
  // Only scenes in trackOrder get through, so neither preference can be given another scene from
  // here.
  if (std::find(trackOrder.begin(), trackOrder.end(), scene) == trackOrder.end()) return;
  selectedMap = scene;
  showTrackPicture();
  dg::Log::info("%d", selectedMap);
  // SelectedMap is what the loading scene reads; RealSelectedMap is what Start reads when the
  // garage opens again.
  dg::Prefs::set(StoreKeys::SelectedMap, selectedMap);
  dg::Prefs::set(StoreKeys::RealSelectedMap, selectedMap);
  playSound(true);
}

void MenuController::StartRace() {
  const int i = selectedMapSlot();
  if (dg::Image* img = loadingImage.get();
      img && i >= 0 && static_cast<size_t>(i) < MapSS.size() && MapSS[static_cast<size_t>(i)]) {
    dg::Sprite s;
    s.texture = MapSS[static_cast<size_t>(i)];
    img->sprite = s;
  }
  // Copied so the callback needs nothing from this object, and a track picked during the fade does
  // not change the race being started.
  const int target = selectedMap;
  if (dg::PanelGroup* l = loadingCanvasGroup.get()) {
    l->gameObject().setActive(true);
    l->fade(1.0f, 0.5f).onComplete([target] {
      // Must be written before scene 0 loads, because that scene reads it to learn what to load
      // next.
      dg::Prefs::set(StoreKeys::SelectedMap, target);
      dg::SceneManager::loadScene(0);
    });
  } else {
    // Without an overlay there is no fade to wait for, so the same two steps run at once.
    dg::Prefs::set(StoreKeys::SelectedMap, target);
    dg::SceneManager::loadScene(0);
  }
  playSound(true);
}
