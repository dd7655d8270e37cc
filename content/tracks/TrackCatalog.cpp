#include "content/tracks/TrackCatalog.h"

#include <algorithm>
#include <string>

#include "content/tracks/TrackGenerator.h"

namespace content {

const std::vector<int>& trackScenes() {
  static const std::vector<int> kScenes = {2, 3, kNightTrackScene, kDayTrackScene};
  return kScenes;
}

bool isTrackScene(int scene) {
  const auto& s = trackScenes();
  return std::find(s.begin(), s.end(), scene) != s.end();
}

const char* trackFile(int scene) {
  switch (scene) {
    case 2:
      return "track2.json";
    case 3:
      return "track3.json";
    case kNightTrackScene:
      return "track5.json";
    default:
      return nullptr;
  }
}

bool trackDataFor(int scene, TrackData& out) {
  if (scene == kDayTrackScene) {
    out = generateDayTrack(trackDay());
    return !out.centre.empty();
  }
  const char* file = trackFile(scene);
  if (!file) return false;
  return out.load(std::string(DG_CONTENT_DIR) + "/tracks/" + file);
}

std::string trackTitle(int scene) {
  if (scene == kDayTrackScene) return "Today's Track";
  TrackData d;
  if (trackFile(scene) && trackDataFor(scene, d) && !d.name.empty()) return d.name;
  return "Track " + std::to_string(scene - 1);
}

int recordsDay(int scene) {
  return scene == kDayTrackScene ? trackDay().stamp() : 0;
}

}  // namespace content
