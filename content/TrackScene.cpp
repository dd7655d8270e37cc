/*
 * Hands back a builder whose build leaves the scene untouched, whatever index or file is passed.
 */
#include "content/TrackScene.h"

namespace content {
namespace {
class Placeholder : public dg::SceneBuilder {
 public:
  void build(dg::Scene&) override {}
};
}  // namespace
std::unique_ptr<dg::SceneBuilder> makeTrackScene(int, const char*) { return std::make_unique<Placeholder>(); }
}  // namespace content
