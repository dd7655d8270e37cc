#include "Assets/GameManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotManager.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/DriftTraces.h"
#include "Assets/RaceCarController.h"
#include "Assets/RaceClock.h"
#include "Assets/SoundManager.h"
#include "Assets/StoreKeys.h"
#include "Assets/TimeTrial.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Events.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/Text.h"

namespace {

int saturate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

void setNumber(dg::Text* text, int value) {
  if (!text) return;
  char buf[16];
  text->setText(dg::groupThousands(buf, sizeof buf, value));
}

// Bakes the glyphs a text needs at its own scale 1 and at every size a tween passes while
// scaling it up to maxScale, so that its first showing or pulse in the race rasterizes nothing
// (drawn runs only: headless ones draw no glyphs).
void bakeText(dg::Text* text, float maxScale = 1.0f) {
  if (!text || !dg::Renderer::available()) return;
  const dg::Vec3 s = text->transform().lossyScale(), own = text->transform().localScale();
  if (own.x == 0.0f || own.y == 0.0f) return;
  const float base = std::max(std::fabs(s.x / own.x), std::fabs(s.y / own.y));  // at scale 1
  if (!(base > 0.0f) || !std::isfinite(base)) return;
  for (float k = 1.0f; k < maxScale + 0.01f; k += 0.01f) (void)text->layout(base * k);
  (void)text->layout(base * std::max(std::fabs(own.x), std::fabs(own.y)));
}

void playEffect(dg::Ref<dg::AudioClip> SoundManager::*clip) {
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlaySound((sound->*clip).get());
}

// The prize count's ticks climb with the count (an octave over the whole of it), so they run
// together into one rising tone instead of a buzz; 1 puts the channel back.
void setCountPitch(float pitch) {
  SoundManager* sound = SoundManager::instance.get();
  if (dg::AudioSource* channel = sound ? sound->SoundEffect.get() : nullptr)
    channel->setPitch(pitch);
}

}  // namespace

int GameManager::addMoney(int stored, int64_t prize) {
  return saturate(static_cast<int64_t>(stored) + prize);
}

int GameManager::prizeFor(int points, int zorluk, int rank) {
  return saturate(static_cast<int64_t>(points) * (static_cast<int64_t>(zorluk) + 1) *
                  (4 - static_cast<int64_t>(rank)));
}

void GameManager::formatRank(char* out, size_t cap, int rank) {
  std::snprintf(out, cap, "You are %d.", rank);
}

void GameManager::Awake() {
  instance = this;
  RaceFinished = false;
  // A window left open by the previous race must not pay into this one.
  pointTimer = 0.0f;
  std::vector<BotBrain*> brains;
  gameObject().scene().findAll<BotBrain>(brains);
  for (BotBrain* brain : brains) scriptsToEnable.emplace_back(brain);
}

void GameManager::Start() {
  startRoutine(RankUpdater());
  if (dg::PanelGroup* cover = baslangicCanvasGroup.get()) cover->fade(0.0f, 0.4f);

  RaceCarController* driver = scriptsToEnable.empty()
                                  ? nullptr
                                  : dynamic_cast<RaceCarController*>(scriptsToEnable[0].get());
  if (driver)
    RaceCarController::instance = driver;
  else
    dg::Log::warning(
        "GameManager: the first of scriptsToEnable is not the player's RaceCarController");

  orbital = virtualCamera ? virtualCamera->orbital() : nullptr;
  if (orbital) {
    ilk = orbital->followOffset;
    orbital->headingBias = 180.0f;
    orbital->inputAxisName.clear();
  } else {
    dg::Log::warning("GameManager: the intro rig has no orbital body; the orbit is skipped");
  }
  startRoutine(ValueChanger(turnSeconds));
}

void GameManager::Update() {
  if (dg::Input::getKeyDown("H")) {
    // The end screen is final: a further press pays nothing and counts nothing.
    if (!gameOverDone_) GameOver();
    return;
  }
}

dg::Routine GameManager::ValueChanger(float turnSeconds) {
  float elapsedTime = 0.0f;
  co_await dg::seconds(1.0);
  const dg::Vec3 raceOffset(0.0f, 4.0f, -10.0f);
  while (elapsedTime < turnSeconds) {
    elapsedTime = std::min(elapsedTime + dg::Time::deltaTime, turnSeconds);
    const float t = dg::math::clamp01(elapsedTime / turnSeconds);
    if (orbital && virtualCamera) {
      orbital->headingBias = 180.0f - 180.0f * t;
      orbital->followOffset = ilk + (raceOffset - ilk) * t;
    }
    co_await dg::nextFrame();
  }
  if (dg::VirtualCamera* rig = virtualCamera.get()) rig->priority = 0;
  // The brake lights' own material copy is made before the start, not at the first brake, and
  // the rank's and the drift bonus's pulses find their glyphs baked.
  if (RaceCarController* car = RaceCarController::instance.get()) {
    if (dg::MeshRenderer* r = car->CarRenderer.get()) (void)r->material(0);
    if (auto* drift = car->gameObject().getComponent<DriftTraces>())
      bakeText(drift->driftBonusText.get(), 1.2f);
  }
  bakeText(Rank.get(), 1.5f);
  // The race panels are first drawn as they fade in at the start, the lap split and the hints
  // later: every text of the track bakes its size now.
  std::vector<dg::Text*> texts;
  gameObject().scene().findAll<dg::Text>(texts, true);
  for (dg::Text* t : texts) bakeText(t);
  // The countdown is drawn large, where only the letters shown are baked: "GO!" bakes now, not
  // in the frame that releases the cars.
  if (dg::Text* t = CountDownText.get()) {
    const std::string shown = t->text();
    t->setText("GO!");
    bakeText(t);
    t->setText(shown);
  }
  startRoutine(CountDown(countDown));
  co_await dg::seconds(static_cast<double>(countDown) + 0.5);
  if (RaceFinished) co_return;  // ended with H during the intro: nothing is released
  for (auto& group : canvases)
    if (dg::PanelGroup* g = group.get()) g->fade(1.0f, 0.5f);
  ActivateScripts();
}

dg::Routine GameManager::CountDown(int seconds) {
  int i = seconds;
  char buf[16];
  for (;;) {
    const bool go = i <= 0;
    if (go) {
      playEffect(&SoundManager::CheckPoint);
      std::snprintf(buf, sizeof buf, "GO!");
    } else {
      std::snprintf(buf, sizeof buf, "%d", i);
    }
    if (dg::Text* text = CountDownText.get()) text->setText(buf);
    if (dg::PanelGroup* group = CountDownCanvasGroup.get()) {
      group->setAlpha(1.0f);
      group->fade(0.0f, 1.0f);
    }
    dg::Events::emit("countdown", {{"text", static_cast<const char*>(buf)}});
    if (go) co_return;
    playEffect(&SoundManager::CheckPoint);
    co_await dg::seconds(1.0);
    i -= 1;
  }
}

void GameManager::ActivateScripts() {
  for (auto& c : scriptsToEnable)
    if (dg::Component* comp = c.get()) comp->setEnabled(true);
  if (!scriptsToEnable.empty())
    if (dg::Component* first = scriptsToEnable[0].get())
      if (auto* body = first->gameObject().getComponent<dg::Rigidbody>()) body->setKinematic(false);
  pointSteps = 0;
  dg::Events::emit("start");
}

void GameManager::FixedUpdate() {
  // Ten ticks a second on the physics' steps, as the drift's multiplier counts: the window pays
  // the same for the same drive whatever the frame rate, and a gate passed mid-frame opens its
  // window at the step that passed it. The ticks count from the start signal, as the cars do:
  // the signal comes at a frame, a little sooner or later with the frame rate.
  if (++pointSteps >= DriftTraces::stepsPerCount()) {
    pointSteps = 0;
    if (pointTimer > 0.0f) {
      Point = saturate(static_cast<int64_t>(Point) + DriftTraces::multiplier);
      setNumber(PointText.get(), Point);
    }
  }
  pointTimer -= dg::Time::fixedDeltaTime;
}

dg::Routine GameManager::RankUpdater() {
  double next = dg::Time::time + 4.0;
  co_await dg::gameTimeAt(next);
  while (!RaceFinished) {
    UpdateRank();
    next += 0.1;
    co_await dg::gameTimeAt(next);
  }
}

void GameManager::UpdateRank() {
  if (timeTrial) {
    currentRank = 1;  // alone on the road: nothing to rank, announce or pulse
    return;
  }
  RaceCarController* player = RaceCarController::instance.get();
  if (!player) return;
  const int p = player->paces;
  BotSO* rivals[2] = {Bot1, Bot2};
  int rank = 1;
  for (BotSO* bot : rivals)
    if (bot && p < bot->paces) rank += 1;

  const dg::Vec3 P = player->transform().position();
  for (BotSO* bot : rivals) {
    if (!bot || bot->paces != p) continue;
    BotBrain* brain = bot->controller.get();
    dg::Transform* pace = p >= 0 && static_cast<size_t>(p) < paceTransforms.size()
                              ? paceTransforms[static_cast<size_t>(p)].get()
                              : nullptr;
    if (!pace || !brain) break;  // cannot be broken: the remaining ties stand as counted
    const dg::Vec3 T = pace->position();
    const dg::Vec3 d = P - T;
    const float len = glm::length(d);
    const dg::Vec3 n = len <= 0.00001f ? dg::Vec3(0.0f) : d / len;
    const dg::Vec3 B = brain->transform().position();
    if (!(glm::dot(n, B) - glm::dot(n, P) > 0.0f)) rank += 1;
  }

  if (rank != currentRank) {
    char buf[32];
    formatRank(buf, sizeof buf, rank);
    if (dg::Text* t = Rank.get()) t->setText(buf);
    if (dg::Text* t = LastRankText.get()) t->setText(buf);
    rankTween.kill();
    if (dg::Text* t = Rank.get()) {
      dg::Transform* rect = &t->transform();
      auto get = [rect] { return rect->localScale(); };
      auto set = [rect](const dg::Vec3& s) { rect->setLocalScale(s); };
      dg::Ref<GameManager> self(this);
      rankTween = dg::Tween::vec3To(rect, get, set, dg::Vec3(1.5f), 0.2f);
      rankTween.onComplete([self, rect, get, set] {
        dg::TweenHandle back = dg::Tween::vec3To(rect, get, set, dg::Vec3(1.0f), 0.2f);
        if (GameManager* gm = self.get()) gm->rankTween = back;
      });
    }
    playEffect(currentRank < rank ? &SoundManager::Passed : &SoundManager::Pass);
    dg::Events::emit("rank", {{"rank", rank}});
  }
  currentRank = rank;
}

void GameManager::GameOver() {
  if (gameOverDone_) return;
  gameOverDone_ = true;
  // Ended before the first refresh (the H key early on): badges and payout need a real rank.
  if (currentRank < 1 || currentRank > 3) UpdateRank();
  if (currentRank < 1 || currentRank > 3) {
    dg::Log::warning("GameOver: no rank could be computed; the player is counted last");
    currentRank = 3;
  }

  if (BotManager* roster = BotManager::instance.get()) roster->StopBots();
  RaceFinished = true;

  int z = dg::Prefs::get(StoreKeys::Zorluk);
  if (z < 0 || z > 2) {
    dg::Log::warning("stored difficulty %d is out of range; paying as %d", z, std::clamp(z, 0, 2));
    z = std::clamp(z, 0, 2);
  }
  // A time trial pays no difficulty and no place: its card shows the points instead.
  if (!timeTrial && static_cast<size_t>(z) < FinalZorlukMultipliers.size())
    if (dg::GameObject* badge = FinalZorlukMultipliers[static_cast<size_t>(z)].get())
      badge->setActive(true);
  if (!timeTrial && static_cast<size_t>(currentRank - 1) < FinalRankMultipliers.size())
    if (dg::GameObject* badge = FinalRankMultipliers[static_cast<size_t>(currentRank - 1)].get())
      badge->setActive(true);

  // The payout, and whatever else the race end stores, is one write to the store.
  dg::PrefsTransaction payout;
  const int before = dg::Prefs::get(StoreKeys::Money);
  // A time trial pays its points once; a race pays them x (difficulty + 1) x (4 - rank).
  payout_ = timeTrial ? Payout{Point, 1, 1, TimeTrial::prize(Point)}
                      : Payout{Point, z + 1, 4 - currentRank, prizeFor(Point, z, currentRank)};
  const int money = addMoney(before, payout_.prize);
  dg::Prefs::set(StoreKeys::Money, money);
  // The lap and race records are settled with the payout, in the same store transaction.
  RaceClock* clock = RaceClock::instance.get();
  const RaceRecords::Outcome records = clock ? clock->Settle() : RaceRecords::Outcome{};
  const bool stored = payout.commit();
  // The new ghost lands after the record it drives is in the store, never before.
  if (clock) clock->PlaceGhost(stored);
  creditedPrize_ = saturate(static_cast<int64_t>(money) - before);
  dg::Events::emit("race_end", {{"rank", currentRank},
                                {"points", Point},
                                {"prize", creditedPrize_},
                                {"money", money},
                                {"time", clock ? clock->raceTime() / 100.0 : 0.0},
                                {"best_lap", clock ? clock->bestLapOfRace() / 100.0 : 0.0},
                                {"record", records.raceRecord}});

  for (auto& c : scriptsToEnable)
    if (dg::Component* comp = c.get()) comp->setEnabled(false);
  for (auto& group : canvases)
    if (dg::PanelGroup* g = group.get()) g->fade(0.0f, 0.5f);
  const int paidRank = currentRank;
  UpdateRank();
  // The result screen names the place that was paid, next to its badge and counted prize: a
  // bot that stopped dead on the line may read as "behind" in the last refresh.
  if (currentRank != paidRank)
    if (dg::Text* t = LastRankText.get()) {
      char buf[32];
      formatRank(buf, sizeof buf, paidRank);
      t->setText(buf);
    }

  if (SoundManager* sound = SoundManager::instance.get()) {
    if (dg::AudioSource* motor = sound->MotorBox.get())
      dg::Tween::floatTo(
          motor, [motor] { return motor->pitch(); }, [motor](float v) { motor->setPitch(v); }, 0.4f,
          1.0f);
    if (dg::AudioSource* music = sound->MusicBox.get()) music->setVolume(music->volume() * 0.5f);
  }

  if (dg::PanelGroup* panel = GameOverCanvasGroup.get()) {
    dg::Ref<GameManager> self(this);
    panel->fade(1.0f, 1.0f).onComplete([self] {
      if (GameManager* gm = self.get(); gm && gm->isActiveAndEnabled())
        gm->startRoutine(gm->ParaSayici(3.0f));
    });
    panel->interactable = true;
    panel->blocksRaycasts = true;
  }
}

dg::Routine GameManager::ParaSayici(float time) {
  // The count shows exactly what was credited to the stored money.
  const int prize = creditedPrize_;
  Point = prize;
  float elapsedTime = 0.0f;
  dg::Image* imaj =
      PrizeMoneyText ? PrizeMoneyText->gameObject().getComponentInParent<dg::Image>() : nullptr;
  time += static_cast<float>(prize / 500);
  currentSayac = 0;
  currenParaSayac = 0;
  counting_ = true;
  skipCount_ = false;
  if (dg::GameObject* hint = SkipHint.get()) hint->setActive(true);
  while (elapsedTime < time) {
    elapsedTime += dg::Time::deltaTime;
    if (skipCount_) elapsedTime = time;  // one last pass shows the whole prize
    const double shown = static_cast<double>(dg::math::clamp01(elapsedTime / time)) * prize;
    setNumber(PrizeMoneyText.get(), static_cast<int>(shown));
    int s = static_cast<int>(std::floor(shown / 500.0));
    // Skipped: the biggest pile the count would have climbed to.
    if (skipCount_) s = std::min(s, static_cast<int>(ParaSprites.size()) - 1);
    if (s > currentSayac && static_cast<size_t>(s) < ParaSprites.size()) {
      currentSayac = s;
      if (imaj) imaj->sprite = ParaSprites[static_cast<size_t>(s)];
    }
    const int c = static_cast<int>(std::floor(elapsedTime / 0.1f));
    if (c > currenParaSayac) {
      currenParaSayac = c;
      setCountPitch(1.0f + dg::math::clamp01(elapsedTime / time));
      playEffect(&SoundManager::Para);
    }
    if (skipCount_) break;
    co_await dg::nextFrame();
  }
  counting_ = false;
  setCountPitch(1.0f);
  if (dg::GameObject* hint = SkipHint.get()) hint->setActive(false);
  if (dg::PanelGroup* home = RetunHomeCanvasGroup.get()) {
    home->interactable = true;
    home->fade(1.0f, skipCount_ ? 0.25f : 1.0f);
  }
}

void GameManager::SkipPrizeCount() {
  if (counting_) skipCount_ = true;
}
