/*
 * Builds a track's static world from its centre line: sky and sun, ground, road with kerbs and
 * barriers, grandstands, scenery, edge markers and grid slots. A small mesh kit appends coloured
 * triangles to shared meshes, so a whole forest or crowd becomes a few objects. The theme named in
 * the track data picks the colours and the scenery style, and the road's cross-section is measured
 * from frames, one per centre point, with the last joined to the first. Random placement draws
 * from locally seeded generators rather than the game's stream. What is drawn and what collides
 * are separate: the ground box, road sheet and barrier sheet have their own geometry.
 */
#include "content/tracks/TrackWorld.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace content {

using dg::Color;
using dg::Mat4;
using dg::Vec3;

// ---------------------------------------------------------------------------------------------
// Mesh kit

namespace meshkit {

// The corners may come in either winding: when the computed normal points away from outward, b and
// c are swapped and the normal is flipped with them. Each triangle adds three vertices of its own,
// so neighbours share no normals and the surface looks faceted.
void tri(dg::Mesh& m, Vec3 a, Vec3 b, Vec3 c, const Vec3& outward, const Color& color) {
  Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0.0f) {
    std::swap(b, c);
    n = -n;
  }
  const float len = glm::length(n);
  // A triangle with almost no area has no usable normal, and dividing by its length would give
  // NaN; outward is stored instead, as it was passed in.
  n = len > 1e-12f ? n / len : outward;
  const auto base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c});
  m.normals.insert(m.normals.end(), {n, n, n});
  m.colors.insert(m.colors.end(), {color, color, color});
  m.uvs.insert(m.uvs.end(), {dg::Vec2(0, 0), dg::Vec2(1, 0), dg::Vec2(1, 1)});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// The corners must run around the outline, since the quad is split along the diagonal from a to c.
// Given in zigzag order, the two halves would overlap and leave a gap.
void quad(dg::Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
          const Vec3& outward, const Color& color) {
  tri(m, a, b, c, outward, color);
  tri(m, a, c, d, outward, color);
}

// Appends a transformed copy of src to dst. src must be a different mesh, because the loop reads
// its size while dst grows, and xf must be invertible.
void merge(dg::Mesh& dst, const dg::Mesh& src, const Mat4& xf) {
  const auto base = static_cast<uint32_t>(dst.positions.size());
  // The inverse transpose keeps normals perpendicular when the scale is uneven, as in the
  // flattened rocks and clouds; the plain matrix would tilt them.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
  for (size_t i = 0; i < src.positions.size(); ++i) {
    dst.positions.push_back(Vec3(xf * dg::Vec4(src.positions[i], 1.0f)));
    // Attributes src lacks get defaults, so dst keeps one normal, colour and uv for each position.
    const Vec3 n = i < src.normals.size() ? src.normals[i] : Vec3(0, 1, 0);
    dst.normals.push_back(dg::math::normalized(nm * n));
    dst.colors.push_back(i < src.colors.size() ? src.colors[i] : Color{});
    dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : dg::Vec2(0.0f));
  }
  // The indices of src count from its own first vertex and are shifted past those dst already
  // held.
  for (uint32_t idx : src.indices) dst.indices.push_back(base + idx);
  // Sub-mesh ranges set up earlier would not cover the appended indices, so they are dropped.
  dst.subMeshes.clear();
}

void box(dg::Mesh& dst, const Mat4& xf, const Vec3& size, const Color& color) {
  merge(dst, *dg::MeshBuilder::box(size, color), xf);
}

void cylinder(dg::Mesh& dst, const Mat4& xf, float radius, float height, int segments,
              const Color& color) {
  merge(dst, *dg::MeshBuilder::cylinder(radius, height, segments, color), xf);
}

// The foot is at y = 0 and the tip at height, unlike the cylinders, which are placed by their
// middle. Callers pass the ground point directly.
void cone(dg::Mesh& dst, const Mat4& xf, float radius, float height, int segments,
          const Color& color) {
  dg::Mesh m;
  const Vec3 top(0, height, 0);
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.0f * dg::math::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 =
        2.0f * dg::math::kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vec3 p0(std::sin(a0) * radius, 0, std::cos(a0) * radius);
    const Vec3 p1(std::sin(a1) * radius, 0, std::cos(a1) * radius);
    // The outward hint leans upward by radius / height, the slope of a cone's side normal: with
    // radius 2.2 and height 2.6 it rises 0.85 for each unit outward.
    tri(m, p0, p1, top, dg::math::normalized(p0 + p1) + Vec3(0, radius / height, 0), color);
    tri(m, Vec3(0.0f), p0, p1, Vec3(0, -1, 0), color);
  }
  merge(dst, m, xf);
}

void blob(dg::Mesh& dst, const Mat4& xf, float radius, int segments, int rings,
          const Color& color) {
  merge(dst, *dg::MeshBuilder::sphere(radius, segments, rings, color), xf);
}

// Scales first, then yaws, then moves. The position is therefore not scaled, and callers that lift
// a part by some height multiply that height by their scale themselves.
Mat4 place(const Vec3& position, float yawDegrees, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position);
  m = m * glm::mat4_cast(dg::math::angleAxis(yawDegrees, dg::math::kUp));
  return glm::scale(m, scale);
}

// Call it once the geometry is complete: the bounds are taken from the positions as they are now.
// The same mesh is returned, not a copy.
std::shared_ptr<dg::Mesh> finish(std::shared_ptr<dg::Mesh> m) {
  m->recalculateBounds();
  m->markDirty();
  return m;
}

}  // namespace meshkit

namespace {

using namespace meshkit;

// Palette.
const Color kAsphalt = Color::rgb(74, 78, 88);
const Color kLine = Color::rgb(240, 240, 236);
const Color kKerbRed = Color::rgb(222, 52, 48);
const Color kKerbWhite = Color::rgb(245, 245, 240);
const Color kTrunk = Color::rgb(120, 82, 52);

// The look of a track's world: ground, verge, barriers, sky, sun and what grows beside the road.
struct Theme {
  enum class Land { Meadow, Desert, Harbour };
  // The constants below fill these members by position, so adding or moving one here means
  // changing each of those lists in step; many neighbours are colours and a mix-up would still
  // compile.
  Land land;
  // wallA and wallB alternate from segment to segment, while groundA and groundB are picked at
  // random for each ground triangle.
  Color verge, groundA, groundB, wallA, wallB, rock, roof;
  Color ambient, skyTop, skyHorizon, skyGround, fog;
  float fogStart, fogEnd;
  Color sun;
  float sunIntensity;
  Vec3 sunEuler;  // degrees
  Color hillA, hillB, cloud;
};

const Theme kMeadow{Theme::Land::Meadow,
                    Color::rgb(120, 190, 84),
                    Color::rgb(104, 178, 74),
                    Color::rgb(126, 192, 80),
                    Color::rgb(40, 120, 220),
                    Color::rgb(250, 250, 250),
                    Color::rgb(150, 150, 158),
                    Color::rgb(230, 70, 50),
                    {0.46f, 0.50f, 0.58f, 1.0f},
                    Color::rgb(58, 132, 236),
                    Color::rgb(206, 230, 250),
                    Color::rgb(160, 190, 170),
                    Color::rgb(206, 230, 250),
                    180.0f,
                    900.0f,
                    Color::rgb(255, 246, 228),
                    0.85f,
                    {48.0f, -35.0f, 0.0f},
                    Color::rgb(92, 150, 104),
                    Color::rgb(116, 160, 120),
                    Color::rgb(250, 252, 255)};

// Desert at sunset: warm sand, a low orange sun behind the mesas, violet sky overhead.
const Theme kDusk{Theme::Land::Desert,
                  Color::rgb(206, 158, 102),
                  Color::rgb(218, 172, 114),
                  Color::rgb(208, 160, 104),
                  Color::rgb(232, 104, 36),
                  Color::rgb(252, 240, 222),
                  Color::rgb(176, 100, 70),
                  Color::rgb(60, 150, 170),
                  {0.50f, 0.40f, 0.46f, 1.0f},
                  Color::rgb(64, 56, 138),
                  Color::rgb(255, 168, 104),
                  Color::rgb(190, 120, 90),
                  Color::rgb(246, 164, 112),
                  160.0f,
                  820.0f,
                  Color::rgb(255, 178, 112),
                  0.95f,
                  {22.0f, 125.0f, 0.0f},
                  Color::rgb(178, 92, 58),
                  Color::rgb(196, 112, 70),
                  Color::rgb(255, 196, 178)};

// The harbour at night: wet dark asphalt, warehouses and stacked containers, a cold low moon.
// The sun is only a glimmer: the road is lit by its lamps and the cars' headlights.
const Theme kNight{Theme::Land::Harbour,
                   Color::rgb(70, 72, 80),
                   Color::rgb(48, 52, 62),
                   Color::rgb(54, 58, 68),
                   Color::rgb(240, 190, 40),
                   Color::rgb(40, 40, 44),
                   Color::rgb(80, 84, 92),
                   Color::rgb(60, 70, 90),
                   {0.13f, 0.15f, 0.24f, 1.0f},
                   Color::rgb(6, 8, 22),
                   Color::rgb(38, 34, 62),
                   Color::rgb(20, 22, 30),
                   Color::rgb(16, 16, 30),
                   120.0f,
                   700.0f,
                   Color::rgb(150, 170, 230),
                   0.22f,
                   {30.0f, 200.0f, 0.0f},
                   Color::rgb(24, 26, 36),
                   Color::rgb(30, 32, 44),
                   Color::rgb(255, 255, 255)};

const Theme& themeOf(const TrackData& d) {
  // A track without a theme is a meadow and says nothing; only an unknown name logs a warning
  // before falling back to the same look.
  if (d.theme.empty() || d.theme == "meadow") return kMeadow;
  if (d.theme == "dusk") return kDusk;
  if (d.theme == "night") return kNight;
  dg::Log::warning("track %s: unknown theme '%s', using the meadow", d.name.c_str(),
                   d.theme.c_str());
  return kMeadow;
}

constexpr float kKerbWidth = 1.2f;
// Metres of verge between the kerb and the barrier.
constexpr float kRunOff = 4.0f;
constexpr float kWallHeight = 0.9f;
constexpr float kWallBlockHeight = 5.0f;  // collision height, from 0.5 m below the road

// Scenery placement needs numbers that do not disturb the game's random stream.
struct Scatter {
  // Must start from a non-zero seed: the shifts and xors below turn zero into zero for ever.
  uint32_t s;
  /// Where lit windows and other glows go (drawn unlit), when the scenery has any.
  dg::Mesh* glow = nullptr;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Keeps the low 24 bits, which a float holds exactly. Both 0 and 1 can come out, so code that
    // turns the result into an index has to allow for 1.
    return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
  }
  // Takes one number from the stream, so adding or removing a call changes everything placed after
  // it with the same Scatter.
  float range(float a, float b) { return a + (b - a) * next(); }
};

Color jitter(const Color& c, float amount, Scatter& r) {
  // One factor scales all three channels, which changes the brightness and keeps the hue unless a
  // channel is clamped. An amount of 0.06 gives factors from 0.94 to 1.06.
  const float k = 1.0f + r.range(-amount, amount);
  return {dg::math::clamp01(c.r * k), dg::math::clamp01(c.g * k), dg::math::clamp01(c.b * k), 1.0f};
}

float yawOf(const Vec3& dir) {
  // Zero is along +z and 90 along +x, hence x before z in atan2.
  return std::atan2(dir.x, dir.z) * dg::math::kRad2Deg;
}

struct Frame {
  Vec3 c, r;
};

// Worked out once with the same indices as d.centre. Neighbouring segments then share the very
// same edge points and meet without cracks.
std::vector<Frame> frames(const TrackData& d) {
  std::vector<Frame> f;
  for (int i = 0; i < static_cast<int>(d.centre.size()); ++i)
    f.push_back({d.centre[static_cast<size_t>(i)], d.right(i)});
  return f;
}

// A band across the road from offset a to offset b (metres right of the centre), lifted by y.
void band(dg::Mesh& m, const Frame& f0, const Frame& f1, float a, float b, float y,
          const Color& color) {
  const Vec3 up(0, y, 0);
  // The corners run around the band (a to b on the first frame, then back from b to a on the
  // second), as quad needs.
  quad(m, f0.c + f0.r * a + up, f0.c + f0.r * b + up, f1.c + f1.r * b + up, f1.c + f1.r * a + up,
       {0, 1, 0}, color);
}

Frame lerpFrame(const Frame& a, const Frame& b, float t) {
  // A blend of two unit vectors is shorter than 1, so the right axis is normalised again;
  // otherwise offsets would shrink inside bends.
  return {a.c + (b.c - a.c) * t, dg::math::normalized(a.r + (b.r - a.r) * t)};
}

// The mesh must be completely filled before this call, since its bounds are computed here and its
// arrays need not outlive the upload.
dg::GameObject* addMesh(dg::Scene& scene, const char* name, std::shared_ptr<dg::Mesh> mesh,
                        std::shared_ptr<dg::Material> mat, dg::Transform* parent = nullptr) {
  dg::GameObject* go = scene.createObject(name, parent);
  // The track's scenery is built per load and never read back (colliders have their own
  // copies): once drawn, it lives only in GL.
  mesh->keepArraysAfterUpload = false;
  go->addComponent<dg::MeshRenderer>(finish(std::move(mesh)), std::move(mat));
  return go;
}

// The road-facing foot of one barrier wall segment.
struct WallBlock {
  Vec3 a, b;
};

// One segment of the road from frame a to b: asphalt, lines, kerbs, verges and the barrier
// walls' faces; each wall's foot goes to wallBlocks for the collision sheet.
void paintSegment(dg::Mesh& road, dg::Mesh& edges, std::vector<WallBlock>& wallBlocks,
                  const Theme& th, const Frame& a, const Frame& b, size_t i, float h, float wall) {
  band(road, a, b, -h, h, 0.02f, kAsphalt);
  band(road, a, b, -h + 0.35f, -h + 0.6f, 0.03f, kLine);
  band(road, a, b, h - 0.6f, h - 0.35f, 0.03f, kLine);
  // Painted on even segments only, which makes the centre line dashed.
  if (i % 2 == 0) band(road, a, b, -0.15f, 0.15f, 0.03f, kLine);
  // Kerbs in short stripes, three a segment.
  for (int k = 0; k < 3; ++k) {
    const Frame s0 = lerpFrame(a, b, static_cast<float>(k) / 3.0f);
    const Frame s1 = lerpFrame(a, b, static_cast<float>(k + 1) / 3.0f);
    // Stripes are counted along the whole lap, so the colours keep alternating from one segment to
    // the next: segment 0 is red, white, red and segment 1 white, red, white. With an odd number
    // of segments, two red stripes meet where the lap closes.
    const Color& kc = ((i * 3 + static_cast<size_t>(k)) % 2 == 0) ? kKerbRed : kKerbWhite;
    band(edges, s0, s1, -h - kKerbWidth, -h, 0.05f, kc);
    band(edges, s0, s1, h, h + kKerbWidth, 0.05f, kc);
  }
  // The verge fills the strip from kerb to wall; on a 14 m road it runs from 8.2 to 12.2 m either
  // side of the centre.
  band(edges, a, b, -wall, -h - kKerbWidth, 0.01f, th.verge);
  band(edges, a, b, h + kKerbWidth, wall, 0.01f, th.verge);
  // Barrier walls: alternating blocks facing the road, with a top.
  const Color& wc = (i % 2 == 0) ? th.wallA : th.wallB;
  for (float side : {-1.0f, 1.0f}) {
    // The inner face stands at the barrier offset and the outer one 0.6 m further out. Multiplying
    // by side mirrors both for the left wall.
    const float in = side * wall, out = side * (wall + 0.6f);
    const Vec3 up(0, kWallHeight, 0);
    const Vec3 a0 = a.c + a.r * in, b0 = b.c + b.r * in;
    const Vec3 a1 = a.c + a.r * out, b1 = b.c + b.r * out;
    // On the right (side 1) the road lies towards -r, on the left towards +r. quad uses this
    // direction to turn the faces the right way round.
    const Vec3 facing = -a.r * side;
    quad(edges, a0, b0, b0 + up, a0 + up, facing, wc);
    quad(edges, a0 + up, b0 + up, b1 + up, a1 + up, {0, 1, 0}, wc);
    quad(edges, a1, b1, b1 + up, a1 + up, -facing, wc);
    wallBlocks.push_back({a0, b0});
  }
}

// The lap line: a chequered strip.
void paintLapLine(dg::Mesh& road, const TrackData& d, const std::vector<Frame>& fr, float h) {
  const int s = d.startIndex;
  const Frame a = fr[static_cast<size_t>(s)];
  const Vec3 t = d.tangent(s);
  // Squares are about a metre wide and stretched to fill the road exactly: a width of 14 gives 14
  // squares of 1 m, 14.5 gives 14 of about 1.04 m.
  const int squares = static_cast<int>(d.width);
  const float size = d.width / static_cast<float>(squares);
  for (int row = 0; row < 2; ++row)
    for (int q = 0; q < squares; ++q) {
      const Vec3 o = a.c + a.r * (-h + size * static_cast<float>(q)) +
                     t * (size * static_cast<float>(row)) + Vec3(0, 0.035f, 0);
      const Color& c = ((q + row) % 2 == 0) ? Color::rgb(20, 20, 24) : kKerbWhite;
      quad(road, o, o + a.r * size, o + a.r * size + t * size, o + t * size, {0, 1, 0}, c);
    }
}

// The run-off is road too: the car keeps its grip up to the barrier.
void addRoadCollider(dg::GameObject* roadGo, const std::vector<Frame>& fr, float wall) {
  const size_t n = fr.size();
  std::vector<Vec3> rv;
  std::vector<uint32_t> ri;
  for (size_t i = 0; i < n; ++i) {
    const Frame& a = fr[i];
    // Each frame adds its left edge and then its right one, so frame i owns vertices 2i and 2i +
    // 1; the indices below rely on that order.
    rv.push_back(a.c - a.r * wall + Vec3(0, 0.02f, 0));
    rv.push_back(a.c + a.r * wall + Vec3(0, 0.02f, 0));
  }
  for (uint32_t i = 0; i < n; ++i) {
    // The wrap joins the last frame to the first. With 240 frames, i = 239 connects vertices 478
    // and 479 with 0 and 1; without it the lap would have a hole.
    const uint32_t j = static_cast<uint32_t>((i + 1) % n);
    ri.insert(ri.end(), {2 * i, 2 * j, 2 * j + 1, 2 * i, 2 * j + 1, 2 * i + 1});
  }
  roadGo->addComponent<dg::MeshCollider>()->setMesh(rv, ri);
}

// The walls collide as one sheet standing well above the drawn wall, so a car never meets a
// top edge to climb or vault. The car sweeps its motion against it each physics step
// (RaceCarController::barriers), so it never slips through between two steps either.
void addBarrierSheet(dg::Scene& scene, const std::vector<WallBlock>& wallBlocks) {
  std::vector<Vec3> colVerts;
  std::vector<uint32_t> colIdx;
  // From 0.5 m below the wall's foot to 4.5 m above it, while the drawn wall is only 0.9 m high.
  const Vec3 low(0, -0.5f, 0), high(0, kWallBlockHeight - 0.5f, 0);
  for (const WallBlock& w : wallBlocks) {
    const auto base = static_cast<uint32_t>(colVerts.size());
    colVerts.insert(colVerts.end(), {w.a + low, w.b + low, w.b + high, w.a + high});
    colIdx.insert(colIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  dg::GameObject* walls = scene.createObject("Barriers");
  // The player's driver looks for barriers with a mask of exactly this layer, so another layer
  // here would let the car through its sweep.
  walls->setLayer(kScenery);
  walls->addComponent<dg::MeshCollider>()->setMesh(colVerts, colIdx);
}

void buildRoad(TrackRefs& refs, const Theme& th, const std::vector<Frame>& fr,
               const std::shared_ptr<dg::Material>& mat) {
  const TrackData& d = *refs.data;
  // Offsets run from the centre line: h is the road's edge and wall the barrier's inner face.
  const float h = d.width * 0.5f;
  const float wall = barrierOffset(d);
  const size_t n = fr.size();
  auto road = std::make_shared<dg::Mesh>();
  auto edges = std::make_shared<dg::Mesh>();
  std::vector<WallBlock> wallBlocks;
  for (size_t i = 0; i < n; ++i)
    paintSegment(*road, *edges, wallBlocks, th, fr[i], fr[(i + 1) % n], i, h, wall);
  paintLapLine(*road, d, fr, h);

  dg::Scene& scene = *refs.scene;
  dg::GameObject* roadGo = addMesh(scene, "Road", road, mat);
  // The player's road mask is built from this layer, so its road probes depend on it.
  roadGo->setLayer(kRoadLayer);
  addRoadCollider(roadGo, fr, wall);
  refs.road = roadGo;

  dg::GameObject* edgeGo = addMesh(scene, "RoadEdges", edges, mat);
  // This object is only drawn; what stops the cars is the invisible sheet added next.
  edgeGo->setLayer(kScenery);
  addBarrierSheet(scene, wallBlocks);
}

void buildGround(TrackRefs& refs, const Theme& th, const std::shared_ptr<dg::Material>& mat,
                 const Vec3& centre) {
  dg::Scene& scene = *refs.scene;
  constexpr int kCells = 40;
  constexpr float kSize = 2400.0f;
  auto m = std::make_shared<dg::Mesh>();
  // A fixed seed, so the patches lie the same way on every load.
  Scatter r{0x9e3779b9u};
  // 2400 m over 40 cells makes squares of 60 m.
  const float cell = kSize / kCells;
  for (int z = 0; z < kCells; ++z)
    for (int x = 0; x < kCells; ++x) {
      // The ground is drawn 2 cm below zero, clear of the verge at 1 cm above.
      const Vec3 o = centre + Vec3(-kSize * 0.5f + cell * static_cast<float>(x), -0.02f,
                                   -kSize * 0.5f + cell * static_cast<float>(z));
      const Vec3 a = o, b = o + Vec3(cell, 0, 0), c = o + Vec3(cell, 0, cell),
                 d = o + Vec3(0, 0, cell);
      tri(*m, a, b, c, {0, 1, 0}, jitter(r.next() < 0.5f ? th.groundA : th.groundB, 0.06f, r));
      tri(*m, a, c, d, {0, 1, 0}, jitter(r.next() < 0.5f ? th.groundA : th.groundB, 0.06f, r));
    }
  dg::GameObject* g = addMesh(scene, "Ground", m, mat);
  // Cars roll on one seamless box level with the road top: sliding over the triangle seams of
  // the road mesh would kick them into the air. The road mesh stays for the ray and sphere
  // casts (ground probe, respawn, tyre marks), which do not care about the collision matrix.
  auto* col = g->addComponent<dg::BoxCollider>();
  // The box is 2 m high and centred at -0.98, so its top lies at 0.02, the height of the asphalt
  // and of the road collider.
  col->setCenter(centre + Vec3(0, -0.98f, 0));
  col->setSize({kSize, 2.0f, kSize});
}

// Nearest distance from p to the centre line (points every few metres, good enough here).
float distanceToRoad(const TrackData& d, const Vec3& p) {
  const Vec3 q = d.centre[static_cast<size_t>(d.nearest(p))];
  // Height is ignored: only the distance on the map counts.
  return glm::length(Vec3(p.x - q.x, 0, p.z - q.z));
}

void pine(dg::Mesh& m, const Vec3& p, float s, Scatter& r) {
  // A cylinder is placed by its middle, so half of its 1.6 m height, times the scale, puts its
  // foot on the ground.
  cylinder(m, place(p + Vec3(0, 0.8f * s, 0), 0, Vec3(s)), 0.3f, 1.6f, 5, kTrunk);
  const Color g = jitter(Color::rgb(46, 128, 70), 0.12f, r);
  for (int k = 0; k < 3; ++k) {
    const float kf = static_cast<float>(k);
    // At scale 1 the cones start at 1.3, 2.8 and 4.3 m and are 2.6 m tall each, so they overlap by
    // 1.1 m while their radius shrinks from 2.2 through 1.65 to 1.1.
    cone(m, place(p + Vec3(0, (1.3f + kf * 1.5f) * s, 0), r.range(0, 90), Vec3(s)),
         2.2f - kf * 0.55f, 2.6f, 7, g);
  }
}

void roundTree(dg::Mesh& m, const Vec3& p, float s, Scatter& r) {
  cylinder(m, place(p + Vec3(0, 1.0f * s, 0), 0, Vec3(s)), 0.35f, 2.0f, 5, kTrunk);
  const Color g = jitter(Color::rgb(112, 170, 52), 0.12f, r);
  // At scale 1 the crown reaches from 1.4 to 5.0 m and so swallows the top of the 2 m trunk.
  blob(m, place(p + Vec3(0, 3.2f * s, 0), r.range(0, 90), Vec3(s, s * 0.9f, s)), 2.0f, 6, 4, g);
}

// A saguaro: a ribbed column with one or two arms bent upward.
void cactus(dg::Mesh& m, const Vec3& p, float s, Scatter& r) {
  const Color g = jitter(Color::rgb(76, 124, 72), 0.12f, r);
  // Put together upright at the origin and merged once at the end, so the heights and offsets in
  // here need no scale or yaw of their own.
  dg::Mesh c;
  const float h = r.range(3.6f, 5.4f);
  cylinder(c, place(Vec3(0, h * 0.5f, 0)), 0.42f, h, 7, g);
  blob(c, place(Vec3(0, h, 0)), 0.42f, 7, 3, g);
  const int arms = r.next() < 0.35f ? 1 : 2;
  for (int a = 0; a < arms; ++a) {
    const float side = a == 0 ? 1.0f : -1.0f;
    // The shortest column is 3.6 m, giving an upper limit of 2.16 m, so the range never turns
    // round.
    const float y = r.range(1.5f, h * 0.6f);
    const float up = r.range(1.0f, 1.8f);
    // The elbow spans 0.2 to 1.2 m from the middle, reaching into both the column and the upright
    // arm so that no gap shows.
    box(c, place(Vec3(side * 0.7f, y, 0)), Vec3(1.0f, 0.5f, 0.5f), g);
    cylinder(c, place(Vec3(side * 1.05f, y + up * 0.5f, 0)), 0.3f, up, 6, g);
    blob(c, place(Vec3(side * 1.05f, y + up, 0)), 0.3f, 6, 3, g);
  }
  merge(m, c, place(p, r.range(0, 360), Vec3(s)));
}

// Dry brush: a low, wide tuft.
void shrub(dg::Mesh& m, const Vec3& p, float s, Scatter& r) {
  const Color c = jitter(Color::rgb(150, 134, 78), 0.15f, r);
  blob(m, place(p + Vec3(0, 0.35f * s, 0), r.range(0, 90), Vec3(1.4f * s, 0.7f * s, 1.2f * s)),
       1.0f, 6, 3, c);
}

// A flat-topped mesa in layers, each a little narrower than the one below.
void mesa(dg::Mesh& m, const Vec3& p, float radius, float height, Scatter& r, const Theme& th,
          bool warm) {
  // Yaw and stretch are drawn once and shared by the three layers; separate values would make the
  // upper ones stick out over the lower.
  const float yaw = r.range(0, 60);
  const Vec3 stretch(r.range(0.8f, 1.4f), 1.0f, r.range(0.6f, 1.0f));
  float y = 0.0f, rad = radius;
  for (int layer = 0; layer < 3; ++layer) {
    // The layers take a half, a quarter and a quarter, which adds up to the full height.
    const float lh = height * (layer == 0 ? 0.5f : 0.25f);
    // warm swaps which of the two hill colours the bottom layer begins with.
    const Color c = jitter(((layer + (warm ? 1 : 0)) % 2) ? th.hillA : th.hillB, 0.06f, r);
    cylinder(m, place(p + Vec3(0, y + lh * 0.5f, 0), yaw, stretch), rad, lh, 8, c);
    y += lh;
    rad *= r.range(0.72f, 0.86f);
  }
}

// Meadow: pines and round trees, a few grey rocks.
void tree(dg::Mesh& m, const Vec3& p, float s, Scatter& r, const Theme&) {
  // Slightly more pines than round trees. The unnamed theme parameter is there to match the
  // function pointer in SceneryStyle::Kind, as in the other plants that do without it.
  if (r.next() < 0.55f)
    pine(m, p, s, r);
  else
    roundTree(m, p, s, r);
}

// Ignores the scale it is handed and draws its own three radii. The middle sits just 0.3 m up, so
// the lower part is buried and the rock does not seem to float.
void rock(dg::Mesh& m, const Vec3& p, float, Scatter& r, const Theme& th) {
  blob(m,
       place(p + Vec3(0, 0.3f, 0), r.range(0, 360),
             Vec3(r.range(1.0f, 2.4f), r.range(0.6f, 1.4f), r.range(1.0f, 2.0f))),
       1.0f, 5, 3, jitter(th.rock, 0.1f, r));
}

// Desert: red boulders, some of them in little heaps.
void boulders(dg::Mesh& m, const Vec3& p, float, Scatter& r, const Theme& th) {
  // Three in ten spots get a heap of three; its stones lie up to 2 m from the spot along each
  // axis.
  const int heap = r.next() < 0.3f ? 3 : 1;
  for (int b = 0; b < heap; ++b)
    blob(m,
         place(p + Vec3(r.range(-2, 2), 0.3f, r.range(-2, 2)), r.range(0, 360),
               Vec3(r.range(1.0f, 2.8f), r.range(0.6f, 1.6f), r.range(1.0f, 2.2f))),
         1.0f, 5, 3, jitter(th.rock, 0.1f, r));
}

void cactusOf(dg::Mesh& m, const Vec3& p, float s, Scatter& r, const Theme&) {
  cactus(m, p, s, r);
}

void shrubOf(dg::Mesh& m, const Vec3& p, float s, Scatter& r, const Theme&) {
  shrub(m, p, s, r);
}

// Hills far out, softened by the fog.
void coneHill(dg::Mesh& m, const Vec3& p, int i, Scatter& r, const Theme& th) {
  // The colour alternates with the index, so neighbouring hills stand apart.
  const Color c = jitter(i % 2 ? th.hillA : th.hillB, 0.08f, r);
  cone(m, place(p, r.range(0, 60)), r.range(110, 190), r.range(50, 110), 7, c);
}

void mesaHill(dg::Mesh& m, const Vec3& p, int i, Scatter& r, const Theme& th) {
  mesa(m, p, r.range(50.0f, 110.0f), r.range(36.0f, 80.0f), r, th, i % 2 == 0);
}

// Fair-weather clouds of three puffs.
void puffCloud(dg::Mesh& m, const Vec3& p, Scatter& r, const Theme&) {
  // The puffs sit 18 m apart and each reaches at least 14 m to either side, so they blend into one
  // cloud.
  for (int b = 0; b < 3; ++b)
    blob(m,
         place(p + Vec3(static_cast<float>(b) * 18.0f - 18.0f, r.range(-3, 3), r.range(-6, 6)), 0,
               Vec3(r.range(14, 22), r.range(6, 9), r.range(10, 16))),
         1.0f, 6, 4, Color::rgb(255, 255, 255));
}

// Long thin clouds lit from below by the sunset.
void streakCloud(dg::Mesh& m, const Vec3& p, Scatter& r, const Theme& th) {
  // Spaced 30 m apart with a half-length of at least 26 m, the three pieces overlap into one
  // streak.
  for (int b = 0; b < 3; ++b)
    blob(m,
         place(p + Vec3(static_cast<float>(b) * 30.0f - 30.0f, r.range(-2, 2), r.range(-4, 4)),
               r.range(-10, 10), Vec3(r.range(26, 40), r.range(3, 5), r.range(8, 12))),
         1.0f, 6, 4, th.cloud);
}

// A warehouse: a dark block with a row or two of lit windows on every side.
void warehouse(dg::Mesh& m, const Vec3& p, float s, Scatter& r, const Theme&) {
  const float w = r.range(14, 30) * s, dpt = r.range(12, 24) * s, h = r.range(8, 22) * s;
  const float yaw = r.range(0, 90);
  const Color wall = jitter(Color::rgb(58, 60, 70), 0.2f, r);
  box(m, place(p + Vec3(0, h * 0.5f, 0), yaw), {w, h, dpt}, wall);
  // Without a glow mesh the block stays dark, and none of the random numbers for windows are
  // drawn.
  if (!r.glow) return;
  const Color lit = r.next() < 0.5f ? Color::rgb(255, 214, 140) : Color::rgb(180, 210, 255);
  // A row for each full 6 m of height and at least one. Rows are 5 m apart, so the top one stays
  // below the roof: at 12 m there are two, centred at 3 and 8 m.
  const int rows = std::max(1, static_cast<int>(h / 6.0f));
  const Mat4 xf = place(p, yaw);
  // One flat quad a window, facing out of its wall: a box would cost six times the triangles.
  auto window = [&](const Vec3& at, const Vec3& across, const Vec3& out) {
    const Vec3 up(0, 0.7f, 0);
    // Inside this lambda w turns a local point into a world one and hides the building's width of
    // the same name.
    auto w = [&](const Vec3& v) { return Vec3(xf * dg::Vec4(v, 1.0f)); };
    // A direction takes just the rotation; with the translation included it would point somewhere
    // unrelated.
    const Vec3 o = Vec3(glm::mat3(xf) * out);
    quad(*r.glow, w(at - across - up), w(at + across - up), w(at + across + up),
         w(at - across + up), o, lit);
  };
  for (int row = 0; row < rows; ++row) {
    const float y = 3.0f + static_cast<float>(row) * 5.0f;
    for (float side : {-1.0f, 1.0f}) {
      // Window centres start 3 m from one corner, step by 4 m and stop short of 2 m from the
      // other, so the 2 m wide panes never reach round a corner. They stand 5 cm off the wall to
      // avoid flickering with it.
      for (float x = -w * 0.5f + 3.0f; x < w * 0.5f - 2.0f; x += 4.0f)
        if (r.next() < 0.55f)
          window({x, y, side * (dpt * 0.5f + 0.05f)}, {1.0f, 0, 0}, {0, 0, side});
      for (float z = -dpt * 0.5f + 3.0f; z < dpt * 0.5f - 2.0f; z += 4.0f)
        if (r.next() < 0.55f) window({side * (w * 0.5f + 0.05f), y, z}, {0, 0, 1.0f}, {side, 0, 0});
    }
  }
}

// A stack of shipping containers, one to four high.
void containers(dg::Mesh& m, const Vec3& p, float, Scatter& r, const Theme&) {
  static const Color kPaint[] = {Color::rgb(150, 40, 36), Color::rgb(30, 80, 140),
                                 Color::rgb(40, 110, 70), Color::rgb(170, 110, 30),
                                 Color::rgb(90, 90, 98)};
  const float yaw = r.range(0, 180);
  // next() can return exactly 1, and 3.99 keeps the result at four high at most. The 4.99 below
  // keeps the paint index at 4, the last entry, for the same reason.
  const int high = 1 + static_cast<int>(r.next() * 3.99f);
  for (int k = 0; k < high; ++k) {
    const Color c = jitter(kPaint[static_cast<int>(r.next() * 4.99f)], 0.1f, r);
    // Containers are 2.6 m tall, so their centres lie at 1.3, 3.9, 6.5 and 9.1 m. Each is turned
    // up to 4 degrees off the stack's yaw.
    box(m, place(p + Vec3(0, 1.3f + 2.6f * static_cast<float>(k), 0), yaw + r.range(-4, 4)),
        {2.5f, 2.6f, 12.0f}, c);
  }
}

// A harbour crane on the skyline, with a red warning light on its jib.
void crane(dg::Mesh& m, const Vec3& p, int, Scatter& r, const Theme& th) {
  const float h = r.range(40, 70), yaw = r.range(0, 360);
  const Mat4 xf = place(p, yaw);
  box(m, xf * place({0, h * 0.5f, 0}), {4, h, 4}, th.hillA);
  // The jib is 50 m long but centred 12 m out, so it reaches from -13 to 37 m along z; the lamp at
  // 36 m sits near its tip.
  box(m, xf * place({0, h, 12}), {2.5f, 2.5f, 50}, th.hillB);
  if (r.glow)
    box(*r.glow, xf * place({0, h + 1.6f, 36}), {1.2f, 1.2f, 1.2f}, Color::rgb(255, 40, 30));
}

// A star: one tiny blob high over the harbour.
void star(dg::Mesh& m, const Vec3& p, Scatter& r, const Theme& th) {
  // Adds 250 m to the height range of the harbour style, which puts the stars between 400 and 450
  // m up.
  blob(m, place(p + Vec3(0, 250, 0)), r.range(0.8f, 1.8f), 4, 2, th.cloud);
}

// What a theme scatters beside the road and puts on the horizon. Each kind of plant fills its
// count before the next starts; the seed keeps every build of a track the same.
struct SceneryStyle {
  uint32_t seed;
  // Upper limit on random spots tried, rejected ones included. It ends the planting even when the
  // track leaves too little room for the full counts.
  int attempts;
  float minScale, maxScale;
  struct Kind {
    int count;
    // Called with a spot that has already passed the distance checks; the function draws the rest
    // of its variation from the Scatter.
    void (*plant)(dg::Mesh&, const Vec3& at, float scale, Scatter&, const Theme&);
  };
  std::vector<Kind> kinds;
  int hillCount;
  float hillJitter, hillNear, hillFar;  // radians; metres from the track's middle
  void (*hill)(dg::Mesh&, const Vec3& at, int index, Scatter&, const Theme&);
  int cloudCount;
  float cloudLow, cloudHigh;  // metres
  void (*cloud)(dg::Mesh&, const Vec3& at, Scatter&, const Theme&);
};

// Each style is made on the first call and kept for the whole run, so the returned reference stays
// valid. The values fill SceneryStyle by position, as with the themes.
const SceneryStyle& styleOf(const Theme& th) {
  static const SceneryStyle meadow{12345u, 4000,   0.8f,   1.5f,     {{230, tree}, {50, rock}},
                                   16,     0.15f,  620.0f, 760.0f,   coneHill,
                                   14,     130.0f, 180.0f, puffCloud};
  static const SceneryStyle desert{
      24680u, 5000,   0.8f,   1.4f,       {{150, cactusOf}, {120, shrubOf}, {90, boulders}},
      18,     0.12f,  560.0f, 760.0f,     mesaHill,
      12,     150.0f, 200.0f, streakCloud};
  static const SceneryStyle harbour{
      13579u, 4000,   0.8f,   1.3f,   {{70, warehouse}, {140, containers}},
      22,     0.12f,  420.0f, 600.0f, crane,
      160,    150.0f, 200.0f, star};
  if (th.land == Theme::Land::Harbour) return harbour;
  return th.land == Theme::Land::Desert ? desert : meadow;
}

void buildScenery(TrackRefs& refs, const Theme& th, const std::shared_ptr<dg::Material>& mat,
                  const Vec3& lo, const Vec3& hi) {
  const SceneryStyle& style = styleOf(th);
  const TrackData& d = *refs.data;
  dg::Scene& scene = *refs.scene;
  // Chunks of 150 m so that distant ones are culled.
  std::map<std::pair<int, int>, std::shared_ptr<dg::Mesh>> chunks;
  auto chunk = [&](const Vec3& p) -> dg::Mesh& {
    // floor matters left and below zero: x = -10 gives chunk -1 and x = 10 chunk 0, whereas a
    // plain cast would put both in 0 and make the middle chunks twice as wide.
    auto key = std::make_pair(static_cast<int>(std::floor(p.x / 150.0f)),
                              static_cast<int>(std::floor(p.z / 150.0f)));
    auto& m = chunks[key];
    if (!m) m = std::make_shared<dg::Mesh>();
    return *m;
  };
  // The plants, hills and clouds share this one stream, so changing a plant count also moves the
  // horizon and the sky.
  Scatter r{style.seed};
  auto glow = std::make_shared<dg::Mesh>();
  // Only the harbour gets a glow mesh; the warehouses and cranes test the pointer before they add
  // lights.
  if (th.land == Theme::Land::Harbour) r.glow = glow.get();
  // Five metres behind the barrier's inner face: 17.2 m from the centre line on a 14 m road.
  const float clear = barrierOffset(d) + 5.0f;
  std::vector<int> planted(style.kinds.size(), 0);
  // Returns the first kind still short of its count and books the plant at the same time, so call
  // it only for a spot that will be used.
  const auto unfinished = [&]() -> const SceneryStyle::Kind* {
    for (size_t k = 0; k < style.kinds.size(); ++k)
      if (planted[k] < style.kinds[k].count) {
        ++planted[k];
        return &style.kinds[k];
      }
    return nullptr;
  };
  const auto anyLeft = [&] {
    for (size_t k = 0; k < style.kinds.size(); ++k)
      if (planted[k] < style.kinds[k].count) return true;
    return false;
  };
  // anyLeft() checks without booking, which also guarantees that unfinished() below finds a kind
  // and does not return null.
  for (int attempt = 0; attempt < style.attempts && anyLeft(); ++attempt) {
    const Vec3 p(r.range(lo.x - 120, hi.x + 120), 0.0f, r.range(lo.z - 120, hi.z + 120));
    const float dist = distanceToRoad(d, p);
    // A spot too near the road or more than 140 m away from it uses up an attempt but plants
    // nothing.
    if (dist < clear || dist > 140.0f) continue;
    const float s = r.range(style.minScale, style.maxScale);
    // The whole plant goes into the chunk of its foot, even when its branches reach over the
    // border.
    unfinished()->plant(chunk(p), p, s, r, th);
  }
  int k = 0;
  for (auto& [key, mesh] : chunks) {
    const std::string name = "Scenery" + std::to_string(k++);
    addMesh(scene, name.c_str(), mesh, mat);
  }

  // A ring of hills on the horizon.
  auto hills = std::make_shared<dg::Mesh>();
  const Vec3 mid = (lo + hi) * 0.5f;
  const float n = static_cast<float>(style.hillCount);
  for (int i = 0; i < style.hillCount; ++i) {
    // Evenly spread with a little disorder: sixteen meadow hills stand 22.5 degrees apart, each
    // moved by up to 0.15 rad, about 8.6 degrees.
    const float a = static_cast<float>(i) / n * 2.0f * dg::math::kPi +
                    r.range(-style.hillJitter, style.hillJitter);
    const float dist = r.range(style.hillNear, style.hillFar);
    // Sunk 2 m so that the foot of a hill stays hidden under the ground.
    const Vec3 p = mid + Vec3(std::sin(a) * dist, -2.0f, std::cos(a) * dist);
    style.hill(*hills, p, i, r, th);
  }
  addMesh(scene, "Hills", hills, mat);

  auto clouds = std::make_shared<dg::Mesh>();
  for (int i = 0; i < style.cloudCount; ++i) {
    const Vec3 p = mid + Vec3(r.range(-700, 700), r.range(style.cloudLow, style.cloudHigh),
                              r.range(-700, 700));
    style.cloud(*clouds, p, r, th);
  }
  addMesh(scene, "Clouds", clouds, dg::Material::create(dg::ShaderKind::Unlit, th.cloud));
  // In the other themes nothing was added, so no empty object is made.
  if (!glow->positions.empty())
    addMesh(scene, "Windows", glow, dg::Material::create(dg::ShaderKind::Unlit, Color{1, 1, 1, 1}));
}

// A grandstand on one side of the track, facing the road, with a crowd.
void grandstand(dg::Mesh& m, const TrackData& d, int index, float side, float length,
                const Color& roof, Scatter& r) {
  const Vec3 t = d.tangent(index);
  const Vec3 rt = d.right(index);
  // The stand begins 4 m behind the barrier's inner face; side picks left (-1) or right (1).
  const Vec3 base = d.centre[static_cast<size_t>(index)] + rt * side * (barrierOffset(d) + 4.0f);
  const float yaw = yawOf(t);
  // Local frame: x across (away from the road is +x after flipping), z along the track.
  auto at = [&](float across, float up, float along) {
    return base + rt * side * across + Vec3(0, up, 0) + t * along;
  };
  const Color concrete = Color::rgb(200, 200, 206);
  for (int step = 0; step < 5; ++step) {
    const float sf = static_cast<float>(step);
    // Steps rise by 0.8 m, so their tops lie at 0.8 to 4.0 m. Each box reaches down to the ground,
    // which leaves no gap under the seats.
    const float top = 0.8f * (sf + 1.0f);
    box(m, place(at(1.0f + sf * 1.6f, top * 0.5f, 0.0f), yaw), Vec3(1.6f, top, length), concrete);
    for (float z = -length * 0.5f + 0.8f; z < length * 0.5f - 0.6f; z += 1.3f) {
      // One seat in five stays empty.
      if (r.next() < 0.2f) continue;
      const Color c =
          Color::rgb(60 + static_cast<int>(r.range(0, 195)), 60 + static_cast<int>(r.range(0, 195)),
                     60 + static_cast<int>(r.range(0, 195)));
      box(m, place(at(1.0f + sf * 1.6f, top + 0.45f, z), yaw), Vec3(0.5f, 0.9f, 0.5f), c);
    }
  }
  // Back wall, posts and a roof.
  box(m, place(at(9.2f, 5.0f, 0.0f), yaw), Vec3(0.4f, 10.0f, length), concrete);
  // The extra 0.1 absorbs rounding in the repeated addition so that the fifth post is not lost:
  // for 60 m they stand at -30, -15, 0, 15 and 30.
  for (float z = -length * 0.5f; z <= length * 0.5f + 0.1f; z += length / 4.0f)
    box(m, place(at(0.3f, 4.5f, z), yaw), Vec3(0.3f, 9.0f, 0.3f), Color::rgb(60, 64, 72));
  box(m, place(at(4.8f, 9.2f, 0.0f), yaw), Vec3(10.4f, 0.4f, length + 1.0f), roof);
}

void startArch(dg::Mesh& m, const TrackData& d) {
  const int s = d.startIndex;
  const Vec3 t = d.tangent(s);
  const Vec3 rt = d.right(s);
  const Vec3 c = d.centre[static_cast<size_t>(s)];
  const float yaw = yawOf(t);
  // The posts stand 2 m beyond the road's edge: 9 m from the centre on a 14 m road, past the kerb
  // at 8.2 and inside the barrier at 12.2.
  const float half = d.width * 0.5f + 2.0f;
  const Color post = Color::rgb(40, 44, 54);
  for (float side : {-1.0f, 1.0f})
    box(m, place(c + rt * side * half + Vec3(0, 3.6f, 0), yaw), Vec3(1.2f, 7.2f, 1.2f), post);
  box(m, place(c + Vec3(0, 7.0f, 0), yaw), Vec3(half * 2.0f + 1.2f, 1.8f, 1.0f),
      Color::rgb(255, 140, 30));
  // Chequers on both faces of the banner.
  const int squares = 16;
  for (int row = 0; row < 2; ++row)
    for (int q = 0; q < squares; ++q) {
      if ((q + row) % 2) continue;
      // Centre of square q: with half = 9 each is 1.125 m wide and the first one lies at -8.4375.
      const float x = -half + (2.0f * half) * (static_cast<float>(q) + 0.5f) / squares;
      // The banner is 1 m thick with faces at 0.5 m; plates 5 cm thick centred at 0.52 stand out
      // just enough to be seen.
      for (float face : {-0.52f, 0.52f})
        box(m,
            place(c + rt * x + Vec3(0, 6.45f + 0.5f * static_cast<float>(row), 0) + t * face, yaw),
            Vec3(2.0f * half / squares, 0.5f, 0.05f), Color::rgb(20, 20, 24));
    }
}

void buildMarkersAndGrid(TrackRefs& refs) {
  const TrackData& d = *refs.data;
  dg::Scene& scene = *refs.scene;
  dg::GameObject* left = scene.createObject("LeftMarkers");
  dg::GameObject* right = scene.createObject("RightMarkers");
  refs.leftMarkers = &left->transform();
  refs.rightMarkers = &right->transform();
  const int n = static_cast<int>(d.centre.size());
  // along[i] is the distance from the lap line to the i-th point after it, and the extra last
  // entry is the length of the whole lap.
  std::vector<float> along(static_cast<size_t>(n) + 1, 0.0f);
  for (int i = 0; i < n; ++i)
    along[static_cast<size_t>(i) + 1] =
        along[static_cast<size_t>(i)] +
        glm::length(d.centre[static_cast<size_t>(d.wrap(d.startIndex + i + 1))] -
                    d.centre[static_cast<size_t>(d.wrap(d.startIndex + i))]);
  const float total = along.back();
  // A point `dist` metres past the lap line: centre and right axis.
  auto at = [&](float dist, Vec3& c, Vec3& r, Vec3& t) {
    // fmod keeps the sign of its first argument, so a distance before the line is lifted by one
    // lap: on a 1000 m lap, -30 becomes 970.
    dist = std::fmod(std::fmod(dist, total) + total, total);
    int i = 0;
    while (i + 1 < n && along[static_cast<size_t>(i) + 1] < dist) ++i;
    const float seg = along[static_cast<size_t>(i) + 1] - along[static_cast<size_t>(i)];
    // Two centre points in the same place give a segment of length zero; the point then stays at
    // its start instead of dividing by zero.
    const float k = seg > 0 ? (dist - along[static_cast<size_t>(i)]) / seg : 0.0f;
    const int a = d.wrap(d.startIndex + i), b = d.wrap(d.startIndex + i + 1);
    c = d.centre[static_cast<size_t>(a)] +
        (d.centre[static_cast<size_t>(b)] - d.centre[static_cast<size_t>(a)]) * k;
    r = dg::math::normalized(d.right(a) + (d.right(b) - d.right(a)) * k);
    t = dg::math::normalized(d.tangent(a) + (d.tangent(b) - d.tangent(a)) * k);
  };
  const float half = d.width * 0.5f;
  for (int k = 0; k < d.edgeMarkers; ++k) {
    Vec3 c, r, t;
    // Marker markerFirst stands markerLead metres past the line; the others follow one even
    // step apart, numbered with the road or against it.
    const int step = d.markersReversed ? d.markerFirst - k : k - d.markerFirst;
    at(d.markerLead + total * static_cast<float>(step) / static_cast<float>(d.edgeMarkers), c, r,
       t);
    const std::string idx = std::to_string(k);
    scene.createObject("LeftMarker" + idx, refs.leftMarkers)->transform().setPosition(c - r * half);
    scene.createObject("RightMarker" + idx, refs.rightMarkers)
        ->transform()
        .setPosition(c + r * half);
  }
  // Grid: the player in front on the left, the bots in the right lane, so no bot starts
  // behind the player's car.
  const float dist[3] = {18.0f, 16.0f, 7.0f};
  // Negative is left of the centre line.
  const float lane[3] = {-3.4f, 3.4f, 3.4f};
  for (int i = 0; i < 3; ++i) {
    Vec3 c, r, t;
    at(dist[i], c, r, t);
    dg::GameObject* slot = scene.createObject("GridSlot" + std::to_string(i));
    // Each slot faces along the road and sits 5 cm above the centre line; the player's car copies
    // both position and rotation.
    slot->transform().setPositionAndRotation(c + r * lane[i] + Vec3(0, 0.05f, 0),
                                             dg::math::lookRotation(t));
    // The order is part of the contract: slot 0 is the one buildPlayerCar takes.
    refs.gridSlots.push_back(&slot->transform());
  }
}

void buildSky(dg::Scene& scene, const Theme& th) {
  // These settings are static and outlast the scene, so each one is written on every build; one
  // left out would keep the value of the previous track.
  dg::RenderSettings::ambient = th.ambient;
  dg::RenderSettings::skyTop = th.skyTop;
  dg::RenderSettings::skyHorizon = th.skyHorizon;
  dg::RenderSettings::skyGround = th.skyGround;
  dg::RenderSettings::fog = true;
  dg::RenderSettings::fogColor = th.fog;
  dg::RenderSettings::fogStart = th.fogStart;
  dg::RenderSettings::fogEnd = th.fogEnd;
  // Beyond the farthest fog end of the three themes (900 m), so things are cut off only where the
  // fog already covers them.
  dg::RenderSettings::drawDistance = 1000.0f;
  dg::GameObject* sun = scene.createObject("Sun");
  auto* light = sun->addComponent<dg::Light>(dg::LightType::Directional);
  light->color = th.sun;
  light->intensity = th.sunIntensity;
  sun->transform().setEulerAngles(th.sunEuler);
}

}  // namespace

// Distance from the centre line to the barrier's inner face, 12.2 m for a 14 m road. Walls, road
// collider, scenery clearance and grandstands all use it, so they move together when a width
// changes.
float barrierOffset(const TrackData& data) {
  return data.width * 0.5f + kKerbWidth + kRunOff;
}

// Needs refs.scene and refs.data set and a centre line with points in it. It fills refs.road, the
// two marker parents and the grid slots, which later builders read.
void buildTrackWorld(TrackRefs& refs) {
  const TrackData& d = *refs.data;
  dg::Scene& scene = *refs.scene;
  dg::Physics::setLayerName(kRoadLayer, "Road");
  dg::Physics::setLayerName(kScenery, "Scenery");
  // Layer 0 passes through the road mesh; the box made in buildGround carries the cars instead.
  dg::Physics::ignoreLayerCollision(kRoadLayer, 0, true);

  // The box starts inside out, so the first point sets both corners.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : d.centre) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // One material serves the road, ground, stands, scenery and hills, which carry their colours in
  // the vertices.
  auto world = dg::Material::create(dg::ShaderKind::Lit);
  const Theme& th = themeOf(d);
  buildSky(scene, th);
  buildGround(refs, th, world, Vec3((lo.x + hi.x) * 0.5f, 0.0f, (lo.z + hi.z) * 0.5f));
  const std::vector<Frame> fr = frames(d);
  buildRoad(refs, th, fr, world);

  auto stands = std::make_shared<dg::Mesh>();
  Scatter r{777u};
  // One stand just past the line on the left and a shorter one before it on the right. wrap keeps
  // the index on the track when startIndex - 8 falls below zero.
  grandstand(*stands, d, d.wrap(d.startIndex + 4), -1.0f, 60.0f, th.roof, r);
  grandstand(*stands, d, d.wrap(d.startIndex - 8), 1.0f, 36.0f, th.roof, r);
  startArch(*stands, d);
  dg::GameObject* standGo = addMesh(scene, "Stands", stands, world);
  standGo->setLayer(kScenery);

  buildScenery(refs, th, world, lo, hi);
  buildMarkersAndGrid(refs);
}

}  // namespace content
