/*
 * Prepares the bots of a scene and brings them to rest when they finish. Awake picks the speed
 * band; the first OnEnable gathers the brains, draws speeds from that band, numbers the records
 * and has the drivers find their paths. Stopping runs as routines on fixed steps: StopBots slows
 * the whole roster, while FinishBot takes one bot out of its state and starts CoastOut, which
 * first sets it down if its driver is off. Each routine holds its own handle to the record,
 * keeping it alive across the waits.
 */
#include "Assets/Bot/BotManager.h"

#include <algorithm>
#include <string>

#include "Assets/Bot/BotBrain.h"
#include "Assets/BotFindDestination.h"
#include "Assets/StoreKeys.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"

namespace {
// m/s^2 of the fall of a bot set down at the finish.
constexpr float kGravity = 9.81f;
}  // namespace

void BotManager::pickBand(int zorluk) {
  switch (zorluk) {
    case 0:
      Min = EasyMin;
      Max = EasyMax;
      break;
    case 1:
      Min = MidMin;
      Max = MidMax;
      break;
    case 2:
      Min = HardMin;
      Max = HardMax;
      break;
    default:
      break;  // an unknown difficulty keeps the designer's band
  }
}

void BotManager::Awake() {
  instance = this;
  // setUpBots draws from Min and Max, so the band has to be in place before OnEnable runs.
  pickBand(dg::Prefs::get(StoreKeys::Zorluk));
}

void BotManager::OnEnable() {
  // A roster switched off and on again mid-race must not reset the bots' pace counts.
  if (setUp_) return;
  setUp_ = true;
  setUpBots();
}

void BotManager::setUpBots() {
  std::vector<BotBrain*> brains;
  gameObject().scene().findAll(brains);

  bots.clear();
  MiniMapBots* map = miniMap.get();
  bool warned = false;
  for (size_t i = 0; i < brains.size(); ++i) {
    BotBrain* brain = brains[i];
    if (!brain->Bot) continue;  // the brain has logged its missing record
    bots.push_back(brain->Bot);
    // Slots follow the position in brains, while botNumber counts only bots with a record. If the
    // second of three brains has none, the third takes slot 2 but becomes bot1.
    if (map && i < map->Bots.size()) {
      map->Bots[i] = &brain->transform();
    } else if (map && !warned) {
      dg::Log::warning("mini-map has %zu bot slots for %zu bots; the rest get no icon",
                       map->Bots.size(), brains.size());
      warned = true;
    }
  }

  int counter = 0;
  for (auto& bot : bots) {
    bot->speed = 0.0f;
    // Each limit gets its own offset of at most 2 either way, so the bots differ: a Max of 40
    // gives a value within 38 and 42.
    bot->maxSpeed = Max + static_cast<float>(dg::Random::range(-2, 2));
    bot->minSpeed = Min + static_cast<float>(dg::Random::range(-2, 2));
    bot->botNumber = counter;
    bot->name = "bot" + std::to_string(counter);
    bot->paces = 0;
    ++counter;
  }

  for (BotBrain* brain : brains)
    if (auto* d = brain->driver.get()) d->FindPath();
}

void BotManager::StopBots() {
  for (auto& bot : bots) startRoutine(StopBot(bot));
}

dg::Routine BotManager::StopBot(BotRecord bot) {
  if (!bot) co_return;
  float elapsedTime = 0.0f;
  // A bot at 45 m/s takes 45 / 30 + 1 = 2.5 s and a standing one 1 s; the added second also keeps
  // the divisor below above zero.
  const float gerekenSure = std::max(bot->speed, 0.0f) / 30.0f + 1.0f;
  const float ilkHiz = bot->speed;
  const float ilkMax = bot->maxSpeed;
  // Dropped at once, not eased: a bot still in its slowing state reads minSpeed as its target on
  // each step, and is now drawn to 0 as well.
  bot->minSpeed = 0.0f;
  while (elapsedTime < gerekenSure) {
    elapsedTime += dg::Time::fixedDeltaTime;
    const float t = dg::math::clamp01(elapsedTime / gerekenSure);
    bot->speed = dg::math::lerp(ilkHiz, 0.0f, t);
    bot->maxSpeed = dg::math::lerp(ilkMax, 0.0f, t);
    co_await dg::nextFixedStep();
  }
}

void BotManager::FinishBot(BotSO* bot) {
  for (auto& record : bots) {
    if (record.get() != bot) continue;
    if (BotBrain* brain = record->controller.get()) {
      // Going to None disables the state components, whose speed ramps would otherwise write
      // against StopBot.
      brain->ChangeState(BotBrain::states::None);
      brain->finished = true;
    }
    startRoutine(CoastOut(record));
    return;
  }
  dg::Log::warning("a finished bot is not in the roster");
}

dg::Routine BotManager::CoastOut(BotRecord bot) {
  BotBrain* brain = bot ? bot->controller.get() : nullptr;
  BotFindDestination* driver = brain ? brain->driver.get() : nullptr;
  // Its driver off, the bot was in one of the contact states: those let go of the body where
  // it is, which may be in the air.
  if (brain && (!driver || !driver->enabled())) co_await PutDown(bot);
  co_await StopBot(bot);
  if (driver) driver->setEnabled(false);
}

dg::Routine BotManager::PutDown(BotRecord bot) {
  BotBrain* brain = bot ? bot->controller.get() : nullptr;
  if (!brain) co_return;
  dg::Transform& t = brain->transform();
  if (dg::Rigidbody* rb = bot->rigidbody.get()) {
    // From here the loop places the bot by hand, so physics must not move the body too.
    rb->setKinematic(true);
    rb->setUseGravity(false);
    rb->setVelocity(dg::Vec3(0.0f));
  }
  const dg::Vec3 start = t.position();
  const BotFindDestination* driver = brain->driver.get();
  const float ground = driver ? driver->roadHeightUnder(start) : 0.0f;
  const dg::Quat tilted = t.rotation();
  dg::Vec3 ahead = t.forward();
  ahead.y = 0.0f;
  // Only the heading is kept. A bot pointing almost straight up or down has no usable heading and
  // gets the identity rotation, since normalizing a near-zero vector gives no direction.
  const dg::Quat upright = glm::length(ahead) > 1e-3f
                               ? dg::math::lookRotation(glm::normalize(ahead), dg::math::kUp)
                               : dg::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // At or below the road the drop is 0, so share is 1 on the first pass and the bot is set upright
  // at road height without a wait.
  const float drop = std::max(start.y - ground, 0.0f);
  float fallen = 0.0f, speed = 0.0f;
  for (;;) {
    const float dt = dg::Time::fixedDeltaTime;
    // With a 0.02 s step the first pass gives about 0.196 m/s and 0.004 m. The rotation uses the
    // share of the drop already covered, so the bot is fully upright just as it lands.
    speed += kGravity * dt;
    fallen = std::min(drop, fallen + speed * dt);
    const float share = drop > 0.0f ? fallen / drop : 1.0f;
    t.setPositionAndRotation({start.x, ground + (drop - fallen), start.z},
                             dg::math::slerp(tilted, upright, share));
    if (share >= 1.0f) co_return;
    co_await dg::nextFixedStep();
  }
}
