#pragma once
// A track as data: the road's centre line and where things stand along it. Loaded from
// content/tracks/<name>.json. Indices refer to points of the centre line.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace content {

struct TrackData {
  std::string name;
  /// Closed loop in driving order, metres, y up. The last point joins the first.
  std::vector<dg::Vec3> centre;
  float width = 12.0f;           ///< road width, metres
  int startIndex = 0;            ///< the lap line stands here; the grid lies just past it
  std::vector<int> checkpoints;  ///< 8-12 indices in driving order
  std::vector<int> gates;        ///< 4-6 indices in driving order
  std::vector<int> lamps;        ///< lamp posts along the road
  int edgeMarkers = 100;         ///< markers per side for the bots' racing lines
  /// Look of the world: "" or "meadow" (green fields, midday), "dusk" (desert at sunset).
  std::string theme;
  /// Edge markers numbered against the driving direction (a track whose bots run their marker
  /// list backwards). Marker markerFirst stands markerLead metres past the lap line either way;
  /// the numbers grow along the road, or fall along it when reversed.
  bool markersReversed = false;
  int markerFirst = 0;
  float markerLead = 0.0f;  ///< metres, 0 up to the track's length

  /// Loads and checks a track file. A missing or bad file leaves the track as it was and says
  /// what was wrong ("track file <path>: ..."); the caller logs it with what it does instead.
  [[nodiscard]] dg::Result<void> load(const std::string& path);
  /// The same checks on a track file's text; `what` names it in the error.
  [[nodiscard]] dg::Result<void> loadText(const std::string& text, const std::string& what);
  /// Length of the closed loop, metres.
  float length() const;
  /// Unit direction of travel at a centre point.
  dg::Vec3 tangent(int index) const;
  /// Unit vector to the right of the direction of travel at a centre point (on the ground).
  dg::Vec3 right(int index) const;
  /// Point index wrapped into the loop.
  int wrap(int index) const;
  /// Nearest centre point to a position.
  int nearest(const dg::Vec3& p) const;
};

}  // namespace content
