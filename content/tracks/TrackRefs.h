#pragma once
// What the track scene's builders hand each other while a track scene is assembled: the track
// world first, then the player's car, the bots and last the race (which wires them together).
#include <vector>

#include "content/tracks/TrackData.h"

namespace dg {
class Scene;
class GameObject;
class Transform;
class Camera;
class VirtualCamera;
}  // namespace dg
class RaceCarController;
class BotManager;
class GameManager;
class PlayerSO;
class CarAudioManager;

namespace content {

/// Layer of the road surface (ray casts for tyre marks, respawn, the ground probe).
inline constexpr int kRoadLayer = 8;

struct TrackRefs {
  dg::Scene* scene = nullptr;
  const TrackData* data = nullptr;
  int buildIndex = 2;
  bool timeTrial = false;                ///< alone against the ghost: no bots are built
  dg::GameObject* road = nullptr;        ///< the road surface, on kRoadLayer
  dg::GameObject* playerCar = nullptr;   ///< "PlayerCar"
  RaceCarController* player = nullptr;   ///< its driving component
  dg::GameObject* raceCanvas = nullptr;  ///< the race screen's canvas root
  dg::Camera* mainCamera = nullptr;
  dg::VirtualCamera* raceRig = nullptr;   ///< the chase rig behind the car
  dg::Transform* leftMarkers = nullptr;   ///< container of the left edge markers
  dg::Transform* rightMarkers = nullptr;  ///< container of the right edge markers
  std::vector<dg::Transform*> gridSlots;  ///< start positions, player first
  std::vector<dg::GameObject*> bots;      ///< the bot cars
  BotManager* botManager = nullptr;
  GameManager* gameManager = nullptr;
  PlayerSO* playerRecord = nullptr;         ///< the player car record (PlayerSO::asset())
  dg::GameObject* steeringWheel = nullptr;  ///< "SteeringWheel" on the race canvas
  CarAudioManager* carAudio = nullptr;      ///< the car's engine and screech ("CarAudio")
};

/// The car audio, built right after the player's car (content/audio/CarAudio.cpp).
void buildCarAudio(TrackRefs& refs);

}  // namespace content
