/*
 * Scales a marker by the distance between player and bot and turns this object towards the main
 * camera, which is looked up once in Start().
 */
#include "Assets/Test.h"

#include "Assets/Bot/BotBrain.h"
#include "Assets/Bot/BotSO.h"
#include "Assets/RaceCarController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void Test::Start() {
  if (dg::Camera* c = dg::Camera::main()) cam = &c->transform();
}

void Test::Update() {
  RaceCarController* player = RaceCarController::instance.get();
  BotBrain* bot = Bot ? Bot->controller.get() : nullptr;
  if (player && bot)
    if (dg::Transform* ok = Ok.get()) {
      // A distance of 25 gives scale 2.5.
      const float d = glm::distance(player->transform().position(), bot->transform().position());
      ok->setLocalScale(dg::Vec3(d / 10.0f));
    }
  // With the camera at this very position there is no direction to look in.
  if (const dg::Transform* c = cam.get())
    if (glm::length(c->position() - transform().position()) > 1e-4f)
      transform().lookAt(c->position());
}
