// The computer screen on the garage's TRACK item shows the chosen track's picture the way up a
// player expects: what the camera sees of the screen is the picture itself, its sky at the top
// and its road at the bottom, not a picture lying on its side or squeezed into the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Assets/MenuController.h"
#include "ShellFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

namespace shelltest {
namespace {

struct Rgb {
  float r = 0, g = 0, b = 0;
  float distance(const Rgb& o) const {
    return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b);
  }
};

// One corner of the picture's quad as the camera sees it: screen px (y down) and its uv.
struct Seen {
  dg::Vec2 screen;
  dg::Vec2 uv;
};

// The picture's two triangles on screen, and the texture they show.
struct SeenPicture {
  std::vector<std::array<Seen, 3>> triangles;
  std::shared_ptr<dg::Texture> texture;

  // The texel the camera sees at a screen point, or false outside the picture. The screen is
  // seen nearly head on, so uvs are interpolated across the screen without perspective.
  bool texelAt(dg::Vec2 p, Rgb& out) const {
    for (const auto& t : triangles) {
      const dg::Vec2 a = t[0].screen, b = t[1].screen, c = t[2].screen;
      const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (std::fabs(d) < 1e-6f) continue;
      const float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
      const float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
      const float wc = 1.0f - wa - wb;
      if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
      const dg::Vec2 uv = t[0].uv * wa + t[1].uv * wb + t[2].uv * wc;
      const int w = texture->width(), h = texture->height();
      const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(w)), 0, w - 1);
      const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(h)), 0, h - 1);
      const uint8_t* px = &texture->pixels()[static_cast<size_t>((y * w + x) * 4)];
      out = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
      return true;
    }
    return false;
  }
  // The picture's screen box.
  void bounds(dg::Vec2& lo, dg::Vec2& hi) const {
    lo = dg::Vec2(1e9f);
    hi = dg::Vec2(-1e9f);
    for (const auto& t : triangles)
      for (const Seen& s : t) {
        lo = glm::min(lo, s.screen);
        hi = glm::max(hi, s.screen);
      }
  }
};

// The texture's own rows [from, to) as shares of its height, averaged.
Rgb textureRows(const dg::Texture& t, float from, float to) {
  Rgb sum;
  int n = 0;
  const int w = t.width(), h = t.height();
  for (int y = static_cast<int>(from * static_cast<float>(h));
       y < static_cast<int>(to * static_cast<float>(h)); ++y)
    for (int x = 0; x < w; x += 4) {
      const uint8_t* px = &t.pixels()[static_cast<size_t>((y * w + x) * 4)];
      sum.r += px[0] / 255.0f;
      sum.g += px[1] / 255.0f;
      sum.b += px[2] / 255.0f;
      ++n;
    }
  return {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n),
          sum.b / static_cast<float>(n)};
}

class TrackScreenTest : public ShellTest {
 protected:
  MenuController* menu() { return scene().findFirst<MenuController>(); }

  // The computer screen's picture (its second material's submesh) through the main camera.
  SeenPicture seen() {
    SeenPicture out;
    dg::MeshRenderer* r = menu()->PCEkrani.get();
    dg::Camera* cam = dg::Camera::main();
    if (!r || !cam || r->materialCount() < 2 || r->mesh->subMeshCount() < 2) return out;
    out.texture = r->material(1)->getTexture("_EmissionMap");
    const float w = static_cast<float>(dg::Screen::width),
                h = static_cast<float>(dg::Screen::height);
    const dg::Mat4 mvp =
        cam->projectionMatrix(w / h) * cam->viewMatrix() * r->transform().localToWorld();
    const dg::Mesh& m = *r->mesh;
    const dg::SubMesh sub = m.subMesh(1);
    for (uint32_t i = sub.firstIndex; i + 2 < sub.firstIndex + sub.indexCount; i += 3) {
      std::array<Seen, 3> tri;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = m.indices[i + static_cast<uint32_t>(k)];
        const dg::Vec4 clip = mvp * dg::Vec4(m.positions[v], 1.0f);
        const dg::Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        tri[static_cast<size_t>(k)] = {{(ndc.x * 0.5f + 0.5f) * w, (0.5f - ndc.y * 0.5f) * h},
                                       m.uvs[v]};
      }
      out.triangles.push_back(tri);
    }
    return out;
  }
};

// For every track in the strip: the top band of the picture on screen is the texture's top
// rows (the sky), the bottom band its bottom rows (the ground), each screen row shows one
// texture row (the horizon runs across), and the picture keeps its 16:9 shape on screen.
TEST_F(TrackScreenTest, ThePictureStandsUpright) {
  start(1);
  frame(60);
  menu()->ChangeMenuItem(false);  // the car item to the TRACK item
  frame(120);                     // the camera has blended over to the desk
  for (int track : menu()->trackOrder) {
    SCOPED_TRACE("track " + std::to_string(track));
    menu()->SelectMap(track);
    frame();
    const SeenPicture pic = seen();
    ASSERT_FALSE(pic.triangles.empty());
    ASSERT_TRUE(pic.texture);
    EXPECT_EQ(pic.texture, menu()->MapSS[static_cast<size_t>(menu()->selectedMapSlot())]);
    dg::Vec2 lo, hi;
    pic.bounds(lo, hi);
    const float aspect =
        static_cast<float>(pic.texture->width()) / static_cast<float>(pic.texture->height());
    EXPECT_NEAR((hi.x - lo.x) / (hi.y - lo.y), aspect, 0.1f * aspect)
        << "the picture is squeezed or cut on screen";

    // A screen row's texels, sampled across the picture's middle 80 %.
    auto screenRow = [&](float share) {
      std::vector<Rgb> row;
      const float y = lo.y + (hi.y - lo.y) * share;
      for (int i = 0; i <= 16; ++i) {
        Rgb c;
        if (pic.texelAt({lo.x + (hi.x - lo.x) * (0.1f + 0.05f * static_cast<float>(i)), y}, c))
          row.push_back(c);
      }
      return row;
    };
    auto mean = [](const std::vector<Rgb>& row) {
      Rgb s;
      for (const Rgb& c : row) {
        s.r += c.r / static_cast<float>(row.size());
        s.g += c.g / static_cast<float>(row.size());
        s.b += c.b / static_cast<float>(row.size());
      }
      return s;
    };
    const std::vector<Rgb> top = screenRow(0.05f), bottom = screenRow(0.95f);
    ASSERT_EQ(top.size(), 17u);
    ASSERT_EQ(bottom.size(), 17u);
    const Rgb sky = textureRows(*pic.texture, 0.0f, 0.1f);
    const Rgb ground = textureRows(*pic.texture, 0.9f, 1.0f);
    ASSERT_GT(sky.distance(ground), 0.15f) << "a picture whose sky and ground look alike";
    EXPECT_LT(mean(top).distance(sky), mean(top).distance(ground)) << "no sky at the top";
    EXPECT_LT(mean(bottom).distance(ground), mean(bottom).distance(sky))
        << "no ground at the bottom";
    // The sky's top row is one colour band across: a picture on its side would run from the
    // sky at one end of the row to the ground at the other.
    EXPECT_LT(top.front().distance(top.back()), 0.5f * sky.distance(ground))
        << "the horizon does not run across the screen";
  }
}

}  // namespace
}  // namespace shelltest
