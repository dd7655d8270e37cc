/*
 * Holds the points of a line and raises a version on each change, so a reader of the points can
 * tell when its copy is stale. Enabling and disabling a component moves it in and out of the
 * registry that all() returns.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/render/Registry.h"

namespace dg {

using Reg = detail::Registry<LineRenderer>;

LineRenderer::LineRenderer() : material(std::make_shared<Material>(ShaderKind::Line)) {
  points_.reserve(16);
}
LineRenderer::~LineRenderer() {
  // Leaves no dangling pointer in the registry if OnDisable has not run.
  Reg::remove(this);
}

void LineRenderer::setPositionCount(int n) {
  if (n < 0) n = 0;
  const size_t want = static_cast<size_t>(n);
  // Doubles until it fits: from 16, a count of 100 reserves 128.
  if (want > points_.capacity()) {
    size_t cap = points_.capacity() ? points_.capacity() : 16;
    while (cap < want) cap *= 2;
    points_.reserve(cap);
  }
  // New points start where the line ends, so a grown line never jumps to the origin.
  const Vec3 fill = points_.empty() ? Vec3(0.0f) : points_.back();
  points_.resize(want, fill);
  ++version_;
}

void LineRenderer::setPosition(int i, const Vec3& p) {
  DG_ASSERT(i >= 0 && i < positionCount(), "LineRenderer::setPosition: index outside the line");
  points_[static_cast<size_t>(i)] = p;
  ++version_;
}

Vec3 LineRenderer::getPosition(int i) const {
  if (i < 0 || i >= positionCount()) return Vec3(0.0f);
  return points_[static_cast<size_t>(i)];
}

void LineRenderer::addPosition(const Vec3& p) {
  // This also raises the version, and guarantees that back() exists.
  setPositionCount(positionCount() + 1);
  points_.back() = p;
}

void LineRenderer::OnEnable() {
  Reg::add(this);
}
void LineRenderer::OnDisable() {
  Reg::remove(this);
}
const std::vector<LineRenderer*>& LineRenderer::all() {
  return Reg::items();
}

}  // namespace dg
