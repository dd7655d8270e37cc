#include "content/player/Cars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Assets/CarInfo.h"
#include "Assets/PlayerSO.h"
#include "content/tracks/TrackWorld.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace content {

using dg::Color;
using dg::Mat4;
using dg::Vec3;
using namespace meshkit;

namespace {

struct Shape {
  const char* name;
  float length, width, bodyHeight, clearance;
  float cabinLength, cabinHeight, cabinShift;  // shift: metres toward the rear
  float wheelRadius, wheelBase;
  bool spoiler, bullBar, scoop;
};

// Hatch, rally, muscle, sport.
const Shape kShapes[kCarCount] = {
    {"Hatch", 3.9f, 1.8f, 0.62f, 0.28f, 2.1f, 0.62f, 0.35f, 0.34f, 2.5f, false, false, false},
    {"Rally", 4.1f, 1.9f, 0.6f, 0.34f, 2.0f, 0.58f, 0.2f, 0.37f, 2.6f, true, true, false},
    {"Muscle", 4.5f, 1.95f, 0.64f, 0.26f, 1.8f, 0.52f, 0.55f, 0.38f, 2.8f, true, false, true},
    {"Sport", 4.3f, 1.95f, 0.5f, 0.22f, 1.7f, 0.48f, 0.45f, 0.35f, 2.7f, true, false, false},
};

// A box whose top is narrower and shorter than its bottom (car cabins).
void taperedBox(dg::Mesh& m, const Mat4& xf, const Vec3& bottom, const Vec3& top, float y0,
                float y1, float topShift, const Color& color) {
  const float bx = bottom.x * 0.5f, bz = bottom.z * 0.5f, tx = top.x * 0.5f, tz = top.z * 0.5f;
  Vec3 p[8] = {{-bx, y0, -bz},
               {bx, y0, -bz},
               {bx, y0, bz},
               {-bx, y0, bz},
               {-tx, y1, -tz + topShift},
               {tx, y1, -tz + topShift},
               {tx, y1, tz + topShift},
               {-tx, y1, tz + topShift}};
  for (Vec3& v : p) v = Vec3(xf * dg::Vec4(v, 1.0f));
  const Vec3 c = (p[0] + p[6]) * 0.5f;
  auto face = [&](int a, int b, int cc, int d) {
    const Vec3 mid = (p[a] + p[b] + p[cc] + p[d]) * 0.25f;
    quad(m, p[a], p[b], p[cc], p[d], mid - c, color);
  };
  face(4, 5, 6, 7);  // top
  face(0, 1, 5, 4);  // rear
  face(3, 2, 6, 7);  // front
  face(0, 3, 7, 4);  // left
  face(1, 2, 6, 5);  // right
}

std::shared_ptr<dg::Texture> livery(Color base, Color stripe) {
  constexpr int kSize = 64;
  std::vector<uint8_t> px(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int d = (x + y) % 32;
      const bool s = d < 6 || (d > 9 && d < 12);
      const Color& c = s ? stripe : base;
      uint8_t* o = &px[static_cast<size_t>((y * kSize + x) * 4)];
      o[0] = static_cast<uint8_t>(c.r * 255.0f);
      o[1] = static_cast<uint8_t>(c.g * 255.0f);
      o[2] = static_cast<uint8_t>(c.b * 255.0f);
      o[3] = 255;
    }
  return std::make_shared<dg::Texture>(kSize, kSize, std::move(px), true, false);
}

dg::Transform* wheel(dg::Scene& scene, dg::Transform* parent, const char* name, const Vec3& pos,
                     float radius, std::vector<dg::Ref<dg::Animator>>& animators,
                     const std::shared_ptr<dg::Material>& mat) {
  dg::GameObject* w = scene.createObject(name, parent);
  w->transform().setLocalPosition(pos);
  // Wheel frames stand turned -90 degrees about x: their z axis points up, steering turns it.
  w->transform().setLocalEulerAngles({-90.0f, 0.0f, 0.0f});
  dg::GameObject* spin = scene.createObject("Spin", &w->transform());
  auto mesh = std::make_shared<dg::Mesh>();
  const Mat4 axle = glm::rotate(Mat4(1.0f), dg::math::kPi * 0.5f, Vec3(0, 0, 1));
  cylinder(*mesh, axle, radius, 0.3f, 10, Color::rgb(34, 34, 38));
  cylinder(*mesh, axle, radius * 0.6f, 0.32f, 6, Color::rgb(200, 202, 210));
  box(*mesh, glm::translate(Mat4(1.0f), Vec3(0.0f)), Vec3(0.34f, radius * 1.1f, 0.12f),
      Color::rgb(120, 122, 130));
  spin->addComponent<dg::MeshRenderer>(finish(mesh), mat);
  dg::AnimClip clip;
  clip.kind = dg::AnimClip::Kind::Spin;
  clip.target = "Spin";
  clip.axis = {1, 0, 0};
  clip.speedParam = "Speed";
  clip.degreesPerSecond = 2400.0f;
  animators.emplace_back(w->addComponent<dg::Animator>(std::vector<dg::AnimClip>{clip}));
  return &w->transform();
}

}  // namespace

namespace {
// The shadow's blob: dark in the middle, fading out well inside the quad's edges (a rounded
// rectangle, since a car is long), white so the material's colour gives the tint.
std::shared_ptr<dg::Texture> shadowTexture() {
  static const std::shared_ptr<dg::Texture> tex = [] {
    constexpr int n = 32;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float u = std::fabs((x + 0.5f) / n * 2.0f - 1.0f);
        const float v = std::fabs((y + 0.5f) / n * 2.0f - 1.0f);
        // Superellipse distance: square-ish in the middle, round at the corners.
        const float d = std::pow(std::pow(u, 4.0f) + std::pow(v, 4.0f), 0.25f);
        const float a = std::clamp((1.0f - d) / 0.35f, 0.0f, 1.0f);
        px[static_cast<size_t>((y * n + x) * 4 + 3)] =
            static_cast<uint8_t>(std::lround(255.0f * a * a * (3.0f - 2.0f * a)));
      }
    return std::make_shared<dg::Texture>(n, n, std::move(px), false, true);
  }();
  return tex;
}
}  // namespace

const std::vector<Color>& carColors(int carIndex) {
  static const std::vector<Color> kColors[kCarCount] = {
      {Color::rgb(226, 46, 52), Color::rgb(40, 110, 230), Color::rgb(250, 200, 30),
       Color::rgb(60, 180, 90), Color::rgb(240, 240, 244)},
      {Color::rgb(255, 255, 255), Color::rgb(255, 255, 255), Color::rgb(255, 255, 255),
       Color::rgb(255, 255, 255), Color::rgb(255, 255, 255)},
      {Color::rgb(255, 120, 20), Color::rgb(36, 36, 42), Color::rgb(190, 196, 206),
       Color::rgb(130, 60, 200), Color::rgb(20, 170, 170)},
      {Color::rgb(250, 220, 40), Color::rgb(220, 30, 90), Color::rgb(30, 200, 240),
       Color::rgb(250, 250, 250), Color::rgb(90, 220, 60)},
  };
  return kColors[carIndex < 0 || carIndex >= kCarCount ? 0 : carIndex];
}

const std::vector<std::shared_ptr<dg::Texture>>& carTextures() {
  static const std::vector<std::shared_ptr<dg::Texture>> kTextures = {
      livery(Color::rgb(30, 90, 220), Color::rgb(250, 250, 250)),
      livery(Color::rgb(240, 240, 240), Color::rgb(230, 40, 40)),
      livery(Color::rgb(30, 30, 36), Color::rgb(255, 200, 0)),
      livery(Color::rgb(250, 130, 20), Color::rgb(20, 20, 24)),
      livery(Color::rgb(60, 190, 80), Color::rgb(250, 250, 250)),
  };
  return kTextures;
}

void authorPlayerRecord(PlayerSO& r) {
  r.trailTreshold = 0.5f;
  r.brakeForce = 45.0f;
  r.maxSteerAngle = 30.0f;
  r.turnControl = 2.5f;
  // The body shows twice the steering angle, so a drift starts and holds from a wheel turned
  // 54 degrees (not quite a third of its travel): about half lock keeps one going with room
  // for the small corrections a thumb makes, and a wheel let back ends it within a few frames.
  r.minDriftAngle = 18.0f;
}

namespace {

// Body: painted (first material), so its vertices are white.
std::shared_ptr<dg::Mesh> bodyMesh(const Shape& s) {
  auto body = std::make_shared<dg::Mesh>();
  const Color white{};
  const float y0 = s.clearance, y1 = s.clearance + s.bodyHeight;
  box(*body, glm::translate(Mat4(1.0f), Vec3(0, (y0 + y1) * 0.5f, 0)),
      Vec3(s.width, s.bodyHeight, s.length), white);
  taperedBox(*body, Mat4(1.0f), Vec3(s.width * 0.92f, 0, s.cabinLength),
             Vec3(s.width * 0.78f, 0, s.cabinLength * 0.62f), y1, y1 + s.cabinHeight,
             -s.cabinLength * 0.08f, white);
  if (s.scoop)
    box(*body, glm::translate(Mat4(1.0f), Vec3(0, y1 + 0.08f, s.length * 0.25f)),
        Vec3(0.6f, 0.16f, 0.9f), white);
  return body;
}

// Glass, bumpers, lights: unpainted details.
std::shared_ptr<dg::Mesh> trimMesh(const Shape& s) {
  const float y0 = s.clearance, y1 = s.clearance + s.bodyHeight;
  auto trim = std::make_shared<dg::Mesh>();
  const Color glass = Color::rgb(40, 56, 80), dark = Color::rgb(30, 30, 34);
  taperedBox(*trim, Mat4(1.0f), Vec3(s.width * 0.94f, 0, s.cabinLength * 0.9f),
             Vec3(s.width * 0.8f, 0, s.cabinLength * 0.56f), y1 + 0.04f, y1 + s.cabinHeight - 0.06f,
             -s.cabinLength * 0.08f, glass);
  box(*trim, glm::translate(Mat4(1.0f), Vec3(0, y0 + 0.12f, s.length * 0.5f + 0.04f)),
      Vec3(s.width * 1.01f, 0.24f, 0.14f), dark);
  box(*trim, glm::translate(Mat4(1.0f), Vec3(0, y0 + 0.12f, -s.length * 0.5f - 0.04f)),
      Vec3(s.width * 1.01f, 0.24f, 0.14f), dark);
  for (float side : {-1.0f, 1.0f})
    box(*trim,
        glm::translate(Mat4(1.0f),
                       Vec3(side * s.width * 0.32f, y1 - 0.16f, s.length * 0.5f + 0.01f)),
        Vec3(0.42f, 0.14f, 0.05f), Color::rgb(255, 250, 220));
  if (s.spoiler) {
    box(*trim, glm::translate(Mat4(1.0f), Vec3(0, y1 + 0.34f, -s.length * 0.5f + 0.25f)),
        Vec3(s.width * 0.96f, 0.06f, 0.42f), dark);
    for (float side : {-1.0f, 1.0f})
      box(*trim,
          glm::translate(Mat4(1.0f),
                         Vec3(side * s.width * 0.36f, y1 + 0.16f, -s.length * 0.5f + 0.25f)),
          Vec3(0.06f, 0.32f, 0.2f), dark);
  }
  if (s.bullBar) {
    box(*trim, glm::translate(Mat4(1.0f), Vec3(0, y1 + s.cabinHeight + 0.08f, 0.1f)),
        Vec3(s.width * 0.7f, 0.08f, 0.9f), dark);
  }
  return trim;
}

// Tail lights, white: their renderer's first material glows brighter while braking.
std::shared_ptr<dg::Mesh> tailMesh(const Shape& s) {
  const Color white{};
  const float y1 = s.clearance + s.bodyHeight;
  auto tail = std::make_shared<dg::Mesh>();
  for (float side : {-1.0f, 1.0f})
    box(*tail,
        glm::translate(Mat4(1.0f),
                       Vec3(side * s.width * 0.32f, y1 - 0.16f, -s.length * 0.5f - 0.01f)),
        Vec3(0.46f, 0.16f, 0.05f), white);
  return tail;
}

}  // namespace

dg::Transform* buildCarModel(dg::Scene& scene, int carIndex, dg::Transform* parent,
                             PlayerSO* record, bool random, bool active) {
  const int ci = carIndex < 0 || carIndex >= kCarCount ? 0 : carIndex;
  const Shape& s = kShapes[ci];
  dg::GameObject* root =
      scene.createObject(std::string("Car") + std::to_string(ci) + s.name, parent);
  root->setActive(active);
  dg::Transform* rt = &root->transform();

  auto body = bodyMesh(s);
  std::shared_ptr<dg::Material> paint = dg::Material::create(dg::ShaderKind::Lit);
  dg::GameObject* bodyGo = scene.createObject("Body", rt);
  auto* bodyR = bodyGo->addComponent<dg::MeshRenderer>(finish(body), paint);

  auto trim = trimMesh(s);
  dg::GameObject* trimGo = scene.createObject("Trim", rt);
  trimGo->addComponent<dg::MeshRenderer>(finish(trim), dg::Material::create(dg::ShaderKind::Lit));

  // Tail lights: this renderer's first material glows brighter while braking.
  auto tail = tailMesh(s);
  auto tailMat = dg::Material::create(dg::ShaderKind::Lit, Color::rgb(150, 20, 20));
  tailMat->setColor("_Emission", Color::rgb(110, 8, 8));
  tailMat->setFloat("_Emission", 1.0f);
  dg::GameObject* tailGo = scene.createObject("TailLights", rt);
  auto* tailR = tailGo->addComponent<dg::MeshRenderer>(finish(tail), tailMat);

  auto tyreMat = dg::Material::create(dg::ShaderKind::Lit);
  std::vector<dg::Ref<dg::Animator>> animators;
  const float hx = s.width * 0.5f + 0.04f, hz = s.wheelBase * 0.5f, wy = s.wheelRadius;
  auto* info = root->addComponent<CarInfo>();
  info->Player = record;
  info->frontLeft = wheel(scene, rt, "WheelFL", {-hx, wy, hz}, s.wheelRadius, animators, tyreMat);
  info->frontRight = wheel(scene, rt, "WheelFR", {hx, wy, hz}, s.wheelRadius, animators, tyreMat);
  info->rearLeft = wheel(scene, rt, "WheelRL", {-hx, wy, -hz}, s.wheelRadius, animators, tyreMat);
  info->rearRight = wheel(scene, rt, "WheelRR", {hx, wy, -hz}, s.wheelRadius, animators, tyreMat);
  info->wheelAnimators = animators;
  info->colorVariants = carColors(ci);
  info->texVariants = carTextures();
  info->renderer = bodyR;
  info->CarRenderer = tailR;
  info->carCode = ci;
  info->random = random;

  auto* col = root->addComponent<dg::BoxCollider>();
  // From the ground up: the car rests on the box, its wheels just touching the road.
  const float height = s.clearance + s.bodyHeight + s.cabinHeight;
  col->setCenter({0, height * 0.5f, 0});
  col->setSize({s.width, height, s.length});
  // Slippery: the driving model gives the grip, the box only keeps cars apart.
  col->setMaterial({0.0f, 0.1f});

  // A soft shadow on the ground under the car, so it sits on the road instead of floating over
  // it: one blended quad per car, all sharing one small texture, which any phone can afford.
  static const std::shared_ptr<dg::Material> shadowMat = [] {
    auto m = dg::Material::create(dg::ShaderKind::Transparent, Color{0.0f, 0.0f, 0.0f, 0.8f});
    m->setTexture("_MainTex", shadowTexture());
    m->renderQueue = -1;  // under the tyre marks and the motes
    return m;
  }();
  dg::GameObject* shadow = scene.createObject("Shadow", rt);
  shadow->transform().setLocalPosition({0.0f, 0.04f, 0.0f});
  shadow->addComponent<dg::MeshRenderer>(dg::MeshBuilder::plane(s.width * 1.5f, s.length * 1.3f),
                                         shadowMat);
  return rt;
}

}  // namespace content
