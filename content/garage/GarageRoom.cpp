#include "content/garage/GarageRoom.h"

#include <memory>
#include <string>

#include "content/player/Cars.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/VirtualCamera.h"

namespace content {
namespace {

using dg::Color;
using dg::Vec3;

dg::GameObject* block(dg::Scene& scene, const char* name, dg::Transform* parent, const Vec3& size,
                      const Vec3& at, const Color& color) {
  dg::GameObject* o = scene.createObject(name, parent);
  o->transform().setLocalPosition(at);
  o->addComponent<dg::MeshRenderer>(dg::MeshBuilder::box(size),
                                    dg::Material::create(dg::ShaderKind::Lit, color));
  return o;
}

dg::VirtualCamera* rig(dg::Scene& scene, const char* name, const Vec3& at, const Vec3& lookAt,
                       float fov, int priority) {
  dg::GameObject* o = scene.createObject(name);
  o->transform().setPosition(at);
  auto* target = scene.createObject(std::string(name) + "Target");
  target->transform().setPosition(lookAt);
  auto* cam = o->addComponent<dg::VirtualCamera>();
  cam->follow = &o->transform();
  cam->followOffset = Vec3(0.0f);
  cam->followOffsetWorld = true;
  cam->lookAt = &target->transform();
  cam->fieldOfView = fov;
  cam->priority = priority;
  return cam;
}

dg::Light* lamp(dg::Scene& scene, const char* name, const Vec3& at, const Color& color,
                float range) {
  dg::GameObject* o = scene.createObject(name);
  o->transform().setPosition(at);
  auto* l = o->addComponent<dg::Light>(dg::LightType::Point);
  l->color = color;
  l->range = range;
  l->intensity = 0.0f;
  // A small glowing bulb shows where the light hangs.
  auto bulb = dg::Material::create(dg::ShaderKind::Unlit, Color(1.0f, 0.97f, 0.85f, 1.0f));
  o->addComponent<dg::MeshRenderer>(dg::MeshBuilder::sphere(0.18f, 8, 6), bulb);
  return l;
}

// The room: a light floor, warm walls with the door opening at +z.
void buildShell(dg::Scene& scene) {
  dg::GameObject* shell = scene.createObject("Room");
  dg::Transform* r = &shell->transform();
  block(scene, "Floor", r, {26.0f, 0.2f, 26.0f}, {0.0f, -0.1f, 0.0f},
        Color(0.80f, 0.81f, 0.84f, 1.0f));
  for (float x : {-7.0f, 7.0f})
    block(scene, "FloorStripe", r, {0.25f, 0.02f, 24.0f}, {x, 0.01f, 0.0f},
          Color(1.0f, 0.76f, 0.1f, 1.0f));
  const Color wall(0.93f, 0.90f, 0.84f, 1.0f);
  block(scene, "WallLeft", r, {0.3f, 7.0f, 26.0f}, {-12.0f, 3.5f, 0.0f}, wall);
  block(scene, "WallRight", r, {0.3f, 7.0f, 26.0f}, {12.0f, 3.5f, 0.0f}, wall);
  block(scene, "WallBack", r, {24.0f, 7.0f, 0.3f}, {0.0f, 3.5f, -12.0f}, wall);
  block(scene, "WallFrontLeft", r, {7.5f, 7.0f, 0.3f}, {-8.25f, 3.5f, 12.0f}, wall);
  block(scene, "WallFrontRight", r, {7.5f, 7.0f, 0.3f}, {8.25f, 3.5f, 12.0f}, wall);
  block(scene, "WallOverDoor", r, {9.0f, 1.6f, 0.3f}, {0.0f, 6.2f, 12.0f}, wall);
  block(scene, "Ceiling", r, {24.0f, 0.3f, 26.0f}, {0.0f, 7.1f, 0.0f},
        Color(0.75f, 0.76f, 0.80f, 1.0f));
  block(scene, "Tyres", r, {1.4f, 1.6f, 1.4f}, {-10.5f, 0.8f, -9.5f},
        Color(0.12f, 0.12f, 0.14f, 1.0f));
  block(scene, "Toolbox", r, {2.4f, 1.2f, 0.9f}, {10.6f, 0.6f, -8.0f},
        Color(0.85f, 0.12f, 0.12f, 1.0f));
  // Outside: grass and the sky seen through the door.
  block(scene, "Outside", r, {60.0f, 0.2f, 40.0f}, {0.0f, -0.12f, 33.0f},
        Color(0.45f, 0.75f, 0.35f, 1.0f));
}

// The roll-up door: slides up into the ceiling at "DoorSpeed".
dg::Animator* buildDoor(dg::Scene& scene) {
  dg::GameObject* doorGo = scene.createObject("Door");
  auto* door = doorGo->addComponent<dg::Animator>();
  dg::GameObject* panel = block(scene, "Panel", &doorGo->transform(), {9.0f, 5.4f, 0.2f},
                                {0.0f, 0.0f, 0.0f}, Color(0.55f, 0.62f, 0.70f, 1.0f));
  for (int i = 0; i < 5; ++i)
    block(scene, "Rib", &panel->transform(), {9.02f, 0.08f, 0.24f},
          {0.0f, -2.2f + 1.1f * static_cast<float>(i), 0.0f}, Color(0.42f, 0.48f, 0.56f, 1.0f));
  dg::AnimClip doorClip;
  doorClip.target = "Panel";
  doorClip.speedParam = "DoorSpeed";
  doorClip.seconds = 1.0f;
  doorClip.closedPosition = Vec3(0.0f, 0.0f, 0.0f);
  doorClip.openPosition = Vec3(0.0f, 5.0f, -0.3f);
  door->addClip(doorClip);
  doorGo->transform().setPosition(Vec3(0.0f, 2.7f, 11.9f));
  return door;
}

// The sun climbs when the door opens.
dg::Animator* buildSun(dg::Scene& scene) {
  dg::GameObject* sunGo = scene.createObject("Sun");
  auto* sunLight = sunGo->addComponent<dg::Light>(dg::LightType::Directional);
  sunLight->intensity = 1.05f;
  sunLight->color = Color(1.0f, 0.96f, 0.88f, 1.0f);
  auto* sun = sunGo->addComponent<dg::Animator>();
  dg::AnimClip sunClip;
  sunClip.speedParam = "SunSpeed";
  sunClip.seconds = 1.0f;
  sunClip.closedEuler = Vec3(35.0f, 200.0f, 0.0f);
  sunClip.openEuler = Vec3(60.0f, 180.0f, 0.0f);
  sun->addClip(sunClip);
  sunGo->transform().setEulerAngles(sunClip.closedEuler);
  return sun;
}

// The turntable and the four cars on it.
void buildTurntable(dg::Scene& scene, GarageRoom& room, int selectedCar) {
  dg::GameObject* table = scene.createObject("Turntable");
  table->transform().setPosition(Vec3(0.0f, 0.0f, 0.0f));
  table->addComponent<dg::MeshRenderer>(
      dg::MeshBuilder::cylinder(3.2f, 0.24f, 48),
      dg::Material::create(dg::ShaderKind::Lit, Color(0.22f, 0.24f, 0.30f, 1.0f)));
  room.turntable = &table->transform();
  for (int c = 0; c < kCarCount; ++c) {
    room.cars[static_cast<size_t>(c)] =
        buildCarModel(scene, c, room.turntable, nullptr, false, c == selectedCar);
    room.cars[static_cast<size_t>(c)]->setLocalPosition(Vec3(0.0f, 0.24f, 0.0f));
    room.cars[static_cast<size_t>(c)]->setLocalEulerAngles(Vec3(0.0f, 215.0f, 0.0f));
  }
}

// The upgrade stand: a lift platform on the right with its own cars, shown on the market item,
// and the dust a purchase raises.
void buildUpgradeStand(dg::Scene& scene, GarageRoom& room) {
  dg::GameObject* stand = block(scene, "UpgradeStand", nullptr, {4.0f, 0.5f, 6.0f},
                                {8.0f, 0.25f, 2.0f}, Color(0.95f, 0.70f, 0.10f, 1.0f));
  for (int c = 0; c < kCarCount; ++c) {
    room.upgradeCars[static_cast<size_t>(c)] =
        buildCarModel(scene, c, &stand->transform(), nullptr, false, false);
    room.upgradeCars[static_cast<size_t>(c)]->setLocalPosition(Vec3(0.0f, 0.25f, 0.0f));
    room.upgradeCars[static_cast<size_t>(c)]->setLocalEulerAngles(Vec3(0.0f, -30.0f, 0.0f));
  }
  dg::GameObject* dustGo = scene.createObject("Toz");
  dustGo->transform().setPosition(Vec3(8.0f, 0.6f, 2.0f));
  dustGo->transform().setEulerAngles(Vec3(-90.0f, 0.0f, 0.0f));
  room.dust = dustGo->addComponent<dg::ParticleSystem>(96);
  room.dust->playOnAwake = false;
  room.dust->emissionRate = 0.0f;
  room.dust->startColor = Color(1.0f, 0.92f, 0.55f, 0.9f);
  room.dust->startSpeed = 4.0f;
  room.dust->coneAngle = 60.0f;
  room.dust->radius = 1.5f;
  room.dust->startLifetime = 0.8f;
  room.dust->gravityModifier = 0.4f;
}

// The screen's picture: one quad facing +x, where the desk's camera looks at it, 2.7 m by 1.5 m
// like the 16:9 track pictures. A box's faces map their texture along the box's own axes, which
// on a face seen from +x lays a picture on its side; here the picture's top row (the sky) is at
// the top and its left column on the left as the camera sees them (-z is screen left).
std::shared_ptr<dg::Mesh> pictureQuad() {
  constexpr float kHalfWidth = 1.35f, kHalfHeight = 0.75f, kFront = 0.01f;
  auto m = std::make_shared<dg::Mesh>();
  m->positions = {{kFront, kHalfHeight, -kHalfWidth},
                  {kFront, kHalfHeight, kHalfWidth},
                  {kFront, -kHalfHeight, kHalfWidth},
                  {kFront, -kHalfHeight, -kHalfWidth}};
  m->normals.assign(4, Vec3(1.0f, 0.0f, 0.0f));
  m->colors.assign(4, Color(1.0f, 1.0f, 1.0f, 1.0f));
  // Texture row 0 is the picture's top.
  m->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
  // Wound so the face's normal is +x, as the box builder winds its faces.
  m->indices = {0, 1, 2, 0, 2, 3};
  m->recalculateBounds();
  return m;
}

// The computer desk on the left; the screen's second material shows the chosen track.
dg::MeshRenderer* buildComputer(dg::Scene& scene) {
  block(scene, "Desk", nullptr, {3.6f, 1.0f, 1.6f}, {-9.5f, 0.5f, 3.0f},
        Color(0.35f, 0.25f, 0.18f, 1.0f));
  auto screenMesh = std::make_shared<dg::Mesh>();
  screenMesh->append(*dg::MeshBuilder::box({0.16f, 1.7f, 2.9f}), dg::Mat4(1.0f));
  screenMesh->append(*pictureQuad(), glm::translate(dg::Mat4(1.0f), Vec3(0.09f, 0.0f, 0.0f)));
  auto frame = dg::Material::create(dg::ShaderKind::Lit, Color(0.10f, 0.10f, 0.12f, 1.0f));
  auto picture = dg::Material::create(dg::ShaderKind::Lit, Color(0.05f, 0.05f, 0.05f, 1.0f));
  picture->setColor("_Emission", Color(1.0f, 1.0f, 1.0f, 1.0f));
  picture->setFloat("_Emission", 1.0f);
  dg::GameObject* screenGo = scene.createObject("PCEkrani");
  screenGo->transform().setPosition(Vec3(-10.2f, 2.0f, 3.0f));
  auto* screen = screenGo->addComponent<dg::MeshRenderer>(screenMesh, frame);
  screen->setSharedMaterials({frame, picture});
  return screen;
}

}  // namespace

GarageRoom buildGarageRoom(dg::Scene& scene, int selectedCar) {
  GarageRoom room;
  dg::RenderSettings::skyTop = Color(0.30f, 0.58f, 0.98f, 1.0f);
  dg::RenderSettings::skyHorizon = Color(0.90f, 0.95f, 1.0f, 1.0f);
  dg::RenderSettings::ambient = Color(0.62f, 0.62f, 0.66f, 1.0f);
  dg::RenderSettings::fog = false;

  auto* main = scene.createObject("Main Camera");
  main->setTag("MainCamera");
  main->addComponent<dg::Camera>()->fieldOfView = 40.0f;
  main->addComponent<dg::CameraBrain>()->blendTime = 1.0f;
  main->transform().setPosition(Vec3(0.0f, 2.6f, -8.5f));

  buildShell(scene);
  room.door = buildDoor(scene);
  room.sun = buildSun(scene);
  buildTurntable(scene, room, selectedCar);
  buildUpgradeStand(scene, room);
  room.pcScreen = buildComputer(scene);

  // Lights over the car and over the stand, brought up by the menu.
  for (float x : {-2.5f, 2.5f})
    room.carLights.push_back(
        lamp(scene, "CarLight", {x, 5.5f, -1.5f}, Color(1.0f, 0.95f, 0.85f, 1.0f), 14.0f));
  for (float z : {0.0f, 4.0f})
    room.upgradeLights.push_back(
        lamp(scene, "UpgradeLight", {8.0f, 5.5f, z}, Color(1.0f, 0.9f, 0.7f, 1.0f), 12.0f));

  room.carCam = rig(scene, "CarCam", {0.0f, 2.6f, -8.5f}, {0.0f, 0.9f, 0.0f}, 40.0f, 1);
  room.pcCam = rig(scene, "PCCam", {-6.0f, 2.4f, 3.0f}, {-10.2f, 2.0f, 3.0f}, 40.0f, 0);
  room.doorCam = rig(scene, "DoorCam", {0.0f, 3.0f, -3.0f}, {0.0f, 3.0f, 12.0f}, 50.0f, 0);
  room.upgradeCam = rig(scene, "UpgradeCam", {3.0f, 3.2f, -5.0f}, {8.0f, 1.0f, 2.0f}, 42.0f, 0);
  return room;
}

}  // namespace content
