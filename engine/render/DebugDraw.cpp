/*
 * Collects coloured line segments on the CPU and draws them with one call a frame. The shape calls
 * all end in line(), which appends two vertices to one shared list; drawDebugLines runs the
 * sources, uploads the list and then empties it, so a line lasts for one draw. The GL objects are
 * made by the first draw that has lines, and made again when the context id changes.
 */
#include "engine/render/DebugDraw.h"

#include <utility>

#include "engine/render/RendererState.h"
#include "engine/render/Shaders.h"

namespace dg {
namespace {

struct Lines {
  std::vector<DebugDraw::Vertex> vertices;
  std::vector<std::pair<int, std::function<void()>>> sources;
  int nextSource = 1;
  // GL side, made on first use in a context.
  uint32_t context = 0;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint viewProj = -1;
};
Lines& L() {
  static Lines l;
  return l;
}

const char* const kLineVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_viewProj;
out vec4 v_color;
void main() {
  v_color = a_color;
  gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";
const char* const kLineFs = R"(
in vec4 v_color;
out vec4 o_color;
void main() { o_color = v_color; }
)";

bool ensureGl() {
  Lines& l = L();
  const uint32_t ctx = Renderer::contextId();
  if (ctx == 0) return false;
  if (l.context == ctx) return l.program != 0;
  // Set before the build so that a failure sticks: later calls in the same context find program 0
  // and return false instead of compiling again every frame.
  l.context = ctx;  // names of an earlier context are gone with it
  l.program = detail::buildProgram("debug lines", kLineVs, kLineFs, "", !epoxy_is_desktop_gl());
  if (!l.program) return false;
  l.viewProj = glGetUniformLocation(l.program, "u_viewProj");
  glGenVertexArrays(1, &l.vao);
  glGenBuffers(1, &l.vbo);
  glBindVertexArray(l.vao);
  glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
  const GLsizei stride = sizeof(DebugDraw::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(DebugDraw::Vertex, p)));
  glEnableVertexAttribArray(1);
  // Normalised, so a byte of 255 reaches the shader as 1.0. The bytes are read in memory order: on
  // a little-endian machine red is the lowest byte of rgba.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(DebugDraw::Vertex, rgba)));
  glBindVertexArray(0);
  return true;
}

}  // namespace

void DebugDraw::setEnabled(bool on) {
  enabled_ = on;
  if (!on) clear();
}

void DebugDraw::line(const Vec3& a, const Vec3& b, uint32_t rgba) {
  if (!enabled_) return;
  L().vertices.push_back({a, rgba});
  L().vertices.push_back({b, rgba});
}

void DebugDraw::polyline(const std::vector<Vec3>& points, uint32_t rgba, bool closed) {
  if (!enabled_ || points.size() < 2) return;
  for (size_t i = 0; i + 1 < points.size(); ++i) line(points[i], points[i + 1], rgba);
  if (closed) line(points.back(), points.front(), rgba);
}

void DebugDraw::box(const Mat4& pose, const Vec3& h, uint32_t rgba) {
  if (!enabled_) return;
  Vec3 c[8];
  // Bits 0, 1 and 2 of the index pick the signs of x, y and z: corner 5 (binary 101) is (+x, -y,
  // +z).
  for (int i = 0; i < 8; ++i)
    c[i] = Vec3(pose * Vec4((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z, 1));
  // Joins corners that differ in one bit, only from clear to set, so no edge is drawn twice: 8
  // corners with 3 bits make 24 pairs, half of them kept.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) line(c[i], c[i | bit], rgba);
}

void DebugDraw::sphere(const Vec3& centre, float r, uint32_t rgba) {
  if (!enabled_) return;
  constexpr int kSegments = 24;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3 prev;
    // Runs to kSegments inclusive so the last point comes back to the first and closes the circle;
    // step 0 only sets prev.
    for (int i = 0; i <= kSegments; ++i) {
      const float a = 2.0f * math::kPi * static_cast<float>(i) / kSegments;
      const float u = std::cos(a) * r, v = std::sin(a) * r;
      const Vec3 p = centre + (axis == 0   ? Vec3(u, v, 0)
                               : axis == 1 ? Vec3(u, 0, v)
                                           : Vec3(0, u, v));
      if (i > 0) line(prev, p, rgba);
      prev = p;
    }
  }
}

int DebugDraw::addSource(std::function<void()> fn) {
  L().sources.emplace_back(L().nextSource, std::move(fn));
  // Ids count up from 1 and are not reused, so an old id cannot remove a newer source.
  return L().nextSource++;
}

void DebugDraw::removeSource(int id) {
  auto& s = L().sources;
  for (auto it = s.begin(); it != s.end(); ++it)
    if (it->first == id) {
      s.erase(it);
      return;
    }
}

void DebugDraw::gather() {
  if (!enabled_) return;
  for (size_t i = 0; i < L().sources.size(); ++i) L().sources[i].second();
}

const std::vector<DebugDraw::Vertex>& DebugDraw::vertices() {
  return L().vertices;
}

void DebugDraw::clear() {
  L().vertices.clear();
}

namespace detail {

void drawDebugLines(const Mat4& viewProj) {
  DebugDraw::gather();
  Lines& l = L();
  if (!l.vertices.empty() && ensureGl()) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The lines are tested against the scene's depth but do not write their own. The write mask
    // and compare function are put back after the draw.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(l.program);
    glUniformMatrix4fv(l.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(l.vao);
    // Fresh storage each frame (orphaning): the driver may still be reading last frame's lines.
    glBindBuffer(GL_ARRAY_BUFFER, l.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(l.vertices.size() * sizeof(DebugDraw::Vertex)),
                 l.vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(l.vertices.size()));
    ++S().stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
  }
  // Runs even when nothing could be drawn, or the list would grow from frame to frame without a
  // context.
  DebugDraw::clear();
}

}  // namespace detail
}  // namespace dg
