#pragma once
// The garage's 3D room: the turntable with the four cars, the upgrade stand with its own four
// cars, the computer desk, the roll-up door with the daylight behind it, the lights and the four
// camera rigs of the menu.
#include <array>
#include <vector>

namespace dg {
class Scene;
class Transform;
class VirtualCamera;
class Animator;
class Light;
class MeshRenderer;
class ParticleSystem;
}  // namespace dg

namespace content {

struct GarageRoom {
  std::array<dg::Transform*, 4> cars{};
  std::array<dg::Transform*, 4> upgradeCars{};
  dg::Transform* turntable = nullptr;
  dg::VirtualCamera* carCam = nullptr;
  dg::VirtualCamera* pcCam = nullptr;
  dg::VirtualCamera* doorCam = nullptr;
  dg::VirtualCamera* upgradeCam = nullptr;
  dg::Animator* door = nullptr;
  dg::Animator* sun = nullptr;
  std::vector<dg::Light*> carLights;
  std::vector<dg::Light*> upgradeLights;
  dg::MeshRenderer* pcScreen = nullptr;  ///< second material: the chosen track's picture
  dg::ParticleSystem* dust = nullptr;
};

/// Seconds the door and the sun take to open.
inline constexpr float kDoorSeconds = 2.0f;

/// Builds the room into a scene under construction; `selectedCar` is shown on the turntable.
GarageRoom buildGarageRoom(dg::Scene& scene, int selectedCar);

}  // namespace content
