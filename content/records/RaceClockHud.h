#pragma once
// The race clock's pieces of a track scene: the lap and time panel and the split on the HUD,
// the time, best lap and record lines of the result card, the ghost car of the best race; and
// the best times under the track pictures of the garage.
#include <vector>

namespace dg {
class Scene;
class Transform;
}  // namespace dg

namespace content {

struct RaceHud;
struct TrackRefs;

/// Builds the race clock and the ghost for refs' track and the selected car; the clock joins
/// the components that the start signal switches on. Call once the race manager exists.
void buildRaceClock(TrackRefs& refs, const RaceHud& hud, int lapsNeeded);

/// Puts a best-time line under each track picture of the garage: pictures[i] shows tracks[i]
/// (track 2 onwards when tracks is empty); the track of the day shows the day's best.
void addTrackBestTimes(dg::Scene& scene, const std::vector<dg::Transform*>& pictures,
                       const std::vector<int>& tracks = {});

}  // namespace content
