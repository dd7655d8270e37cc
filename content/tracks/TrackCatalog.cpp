/*
 * Resolves a scene number to its track: the day's scene is generated from trackDay(), the fixed
 * ones are read from JSON under DG_CONTENT_DIR. Nothing loaded is kept here, so trackTitle reads
 * and checks a fixed track's whole file on each call just to get its name.
 */
#include "content/tracks/TrackCatalog.h"

#include <algorithm>
#include <string>

#include "content/tracks/TrackGenerator.h"
#include "engine/core/Log.h"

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

dg::Result<void> trackDataFor(int scene, TrackData& out) {
  if (scene == kDayTrackScene) {
    out = generateDayTrack(trackDay());
    // fromShape clears the centre when its JSON is refused, so an empty centre is the generator's
    // sign of failure. By then out is already overwritten.
    if (out.centre.empty()) return dg::Result<void>::failure("the day's track could not be made");
    return {};
  }
  const char* file = trackFile(scene);
  if (!file) return dg::Result<void>::failure("scene " + std::to_string(scene) + " is no track");
  return out.load(std::string(DG_CONTENT_DIR) + "/tracks/" + file);
}

std::string trackTitle(int scene) {
  if (scene == kDayTrackScene) return "Today's Track";
  TrackData d;
  const dg::Result<void> loaded = trackDataFor(scene, d);
  if (loaded && !d.name.empty()) return d.name;
  // Titles run one behind scene numbers: scene 3 falls back to "Track 2".
  const std::string fallback = "Track " + std::to_string(scene - 1);
  if (!loaded)
    dg::Log::error("%s; its name in the garage reads \"%s\"", loaded.error().c_str(),
                   fallback.c_str());
  return fallback;
}

int recordsDay(int scene) {
  return scene == kDayTrackScene ? trackDay().stamp() : 0;
}

}  // namespace content
