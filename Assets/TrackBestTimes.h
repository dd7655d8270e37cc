#pragma once
// The best race time of the selected car under each track's picture in the garage: "BEST
// 1:23.45", or "NO TIME YET". Follows the car browser (the stored "SelectedCar").
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace dg {
class Text;
}

class TrackBestTimes : public dg::Component {
 public:
  /// One label per track, the first for track firstTrack (or tracks[0]).
  std::vector<dg::Ref<dg::Text>> labels;
  int firstTrack = 2;
  /// The labels' tracks, when not firstTrack onwards; days[i] is the records day of tracks[i]
  /// (yyyymmdd for the track of the day, 0 or absent for a fixed track).
  std::vector<int> tracks;
  std::vector<int> days;

  void Start() override;
  void Update() override;
  /// Rewrites the labels for a car.
  void Show(int car);

 private:
  int shownCar_ = -1;
  float untilCheck_ = 0.0f;
};
