// The draw list: alpha of panel groups, fills, rotation, order, steady-state allocations.
// The replaced global allocator pairs malloc with free on purpose; GCC cannot see that
// through inlining at -O2.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "UiFixture.h"
#include "engine/render/Texture.h"

// Counts heap allocations so the steady-state draw test can see them.
namespace {
std::atomic<uint64_t> gNews{0};
}
void* operator new(std::size_t n) {
  ++gNews;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

using dg::RectDesc;
using dg::Vec2;

namespace {

uint8_t alphaOf(const dg::UiVertex& v) {
  return static_cast<uint8_t>(v.rgba >> 24);
}

struct DrawTest : uitest::Ui {};

TEST_F(DrawTest, PanelAlphaMultipliesDownTheTree) {
  dg::Image* outer = box("outer", RectDesc::stretch());
  outer->color = {1, 1, 1, 0.8f};
  outer->gameObject().addComponent<dg::PanelGroup>(0.5f);
  dg::Image* inner = box("inner", RectDesc::stretch(), &outer->gameObject().transform());
  inner->gameObject().addComponent<dg::PanelGroup>(0.5f);
  dg::Image* own = box("own", RectDesc::stretch(), &inner->gameObject().transform());
  own->gameObject().addComponent<dg::PanelGroup>(0.25f)->ignoreParentGroups = true;
  scene.activate();

  dg::UiDrawList list = draw();
  ASSERT_EQ(list.vertices.size(), 12u);       // three quads in hierarchy order
  EXPECT_EQ(alphaOf(list.vertices[0]), 102);  // 0.8 * 0.5
  EXPECT_EQ(alphaOf(list.vertices[4]), 64);   // 0.5 * 0.5
  EXPECT_EQ(alphaOf(list.vertices[8]), 64);   // 0.25, parents ignored
  EXPECT_NEAR(dg::PanelGroup::effectiveAlpha(inner->gameObject()), 0.25f, 1e-6f);

  outer->gameObject().getComponent<dg::PanelGroup>()->setAlpha(0.0f);  // hides the two below it
  list = draw();
  EXPECT_EQ(list.vertices.size(), 4u);
}

TEST_F(DrawTest, QuadsAreScreenPixelsTopLeftWithRotationAndScale) {
  // 150x150 screen px square whose bottom-left corner is 30 px from the screen's bottom left.
  RectDesc d = RectDesc::at({0, 0}, {45 + 112.5f, 45 + 112.5f}, {225, 225});
  d.pivot = {0.5f, 0.5f};
  dg::Image* img = box("img", d);
  img->color = {1, 0, 0, 1};
  scene.activate();
  dg::UiDrawList list = draw();
  ASSERT_EQ(list.vertices.size(), 4u);
  // corners: top left, top right, bottom right, bottom left; y flipped to top-left origin
  const Vec2 want[4] = {{30, 720 - 180}, {180, 720 - 180}, {180, 690}, {30, 690}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(list.vertices[i].x, want[i].x, 0.01f) << i;
    EXPECT_NEAR(list.vertices[i].y, want[i].y, 0.01f) << i;
  }
  EXPECT_EQ(list.vertices[0].rgba, dg::packRgba(1, 0, 0, 1));
  EXPECT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.commands[0].texture, nullptr);

  // the needle-style turn: 90 degrees about the centre (pivot), half size
  img->rectTransform()->setRotation(90);
  img->rectTransform()->setScale(0.5f);
  list = draw();
  const Vec2 c(105, 720 - 105);
  // top-left local corner ends up at the bottom left on screen after a counter-clockwise turn
  EXPECT_NEAR(list.vertices[0].x, c.x - 37.5f, 0.01f);
  EXPECT_NEAR(list.vertices[0].y, c.y + 37.5f, 0.01f);
}

TEST_F(DrawTest, FillsCutTheQuad) {
  dg::Image* img =
      box("gauge", RectDesc::at({0.5f, 0.5f}, {0, 0}, {300, 300}));  // 540..740 x 260..460
  scene.activate();

  img->fillMethod = dg::FillMethod::Horizontal;
  img->setFillAmount(0.25f);
  dg::UiDrawList list = draw();
  ASSERT_EQ(list.vertices.size(), 4u);
  EXPECT_NEAR(list.vertices[1].x, 590, 0.01f);  // right edge a quarter along
  EXPECT_NEAR(list.vertices[1].u, 0.25f, 1e-5f);
  img->fillOrigin = dg::FillOrigin::Right;
  list = draw();
  EXPECT_NEAR(list.vertices[0].x, 690, 0.01f);

  // a quarter of a clockwise sweep from the top covers exactly the top-right quadrant
  img->fillMethod = dg::FillMethod::Radial360;
  img->fillOrigin = dg::FillOrigin::Top;
  list = draw();
  ASSERT_FALSE(list.vertices.empty());
  float area = 0;
  for (size_t i = 0; i < list.indices.size(); i += 3) {
    const dg::UiVertex& a = list.vertices[list.indices[i]];
    const dg::UiVertex& b = list.vertices[list.indices[i + 1]];
    const dg::UiVertex& c = list.vertices[list.indices[i + 2]];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    for (const dg::UiVertex* v : {&a, &b, &c}) {
      EXPECT_GE(v->x, 640 - 0.01f);
      EXPECT_LE(v->y, 360 + 0.01f);  // above the centre on screen
    }
  }
  EXPECT_NEAR(area, 100 * 100, 1.0f);

  // whole eighths end on a corner or an edge midpoint, where the area is exactly proportional
  for (float amount : {0.0f, 0.5f, 0.625f, 1.0f}) {
    img->setFillAmount(amount);
    list = draw();
    float total = 0;
    for (size_t i = 0; i < list.indices.size(); i += 3) {
      const dg::UiVertex& a = list.vertices[list.indices[i]];
      const dg::UiVertex& b = list.vertices[list.indices[i + 1]];
      const dg::UiVertex& c = list.vertices[list.indices[i + 2]];
      total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    EXPECT_NEAR(total, 200 * 200 * amount, 1.0f) << amount;
  }
  EXPECT_THAT(dgtest::failedCheck([&] { img->setFillAmount(NAN); }),
              testing::HasSubstr("not a number"));
  EXPECT_EQ(img->fillAmount(), 1.0f);
}

TEST_F(DrawTest, SlicedRoundedRectKeepsCornersAndPreserveAspectCentres) {
  dg::Image* img = box("panel", RectDesc::at({0, 0}, {0, 0}, {900, 150}));  // 600x100 px
  img->sprite = dg::Sprite::roundedRect(16);
  img->sliced = true;
  scene.activate();
  dg::UiDrawList list = draw();
  ASSERT_EQ(list.vertices.size(), 9u * 4u);
  EXPECT_EQ(list.commands[0].texture, img->sprite.texture.get());
  // bottom-left corner piece: 16 reference px square (not stretched with the rect)
  EXPECT_NEAR(list.vertices[1].x - list.vertices[0].x, 16 * 2 / 3.f, 0.01f);

  img->sliced = false;
  img->preserveAspect = true;  // square sprite in a wide rect: a centred square
  list = draw();
  ASSERT_EQ(list.vertices.size(), 4u);
  EXPECT_NEAR(list.vertices[1].x - list.vertices[0].x, 100, 0.01f);
  EXPECT_NEAR(list.vertices[0].x, 250, 0.01f);
}

TEST_F(DrawTest, ASlicedPanelsOneColourMiddleIsDrawnPlainAndLooksTheSame) {
  // The middle of a panel is its largest part; drawn without its texture it costs a software
  // rasteriser no texture read. Only where the filter would read one colour there anyway.
  const auto commandOf = [](const dg::UiDrawList& l, uint32_t quad) -> const dg::UiDrawCmd* {
    for (const dg::UiDrawCmd& c : l.commands)
      if (quad * 6 >= c.firstIndex && quad * 6 < c.firstIndex + c.indexCount) return &c;
    return nullptr;
  };
  std::vector<uint8_t> stripes(8 * 8 * 4, 255);
  for (int i = 0; i < 8 * 8; ++i) stripes[static_cast<size_t>(i) * 4] = (i % 8) * 30;
  dg::Sprite striped;
  striped.texture = std::make_shared<dg::Texture>(8, 8, std::move(stripes), false, true);
  striped.border = dg::Vec4(2.0f);
  const struct {
    const char* what;
    dg::Sprite sprite;
    Vec2 size;  // reference pixels (x 2/3 on screen)
    bool plain;
  } cases[] = {
      {"a rounded panel: white middle", dg::Sprite::roundedRect(16), {900, 150}, true},
      {"a striped middle keeps its texture", striped, {900, 150}, false},
      {"drawn smaller than its middle's texels (minified) it keeps its texture",
       dg::Sprite::roundedRect(4, 64),
       {60, 60},
       false},
  };
  for (const auto& c : cases) {
    dg::Image* img = box(c.what, RectDesc::at({0, 0}, {0, 0}, c.size));
    img->sprite = c.sprite;
    img->sliced = true;
    img->color = {1.0f, 0.5f, 0.25f, 0.8f};
    scene.activate();
    const dg::UiDrawList list = draw();
    ASSERT_EQ(list.vertices.size(), 9u * 4u) << c.what;
    for (uint32_t q = 0; q < 9; ++q) {
      const dg::UiDrawCmd* cmd = commandOf(list, q);
      ASSERT_NE(cmd, nullptr) << c.what;
      const bool plain = q == 4 && c.plain;
      EXPECT_EQ(cmd->texture, plain ? nullptr : c.sprite.texture.get()) << c.what << " quad " << q;
      // White texels times the tint: the colour the textured quad would have drawn.
      EXPECT_EQ(list.vertices[q * 4].rgba, dg::packRgba(1.0f, 0.5f, 0.25f, 0.8f)) << c.what;
    }
    img->gameObject().setActive(false);
  }
  // The same image given another sprite looks at the new texture's middle.
  dg::Image* img = box("swapped", RectDesc::at({0, 0}, {0, 0}, {900, 150}));
  img->sprite = dg::Sprite::roundedRect(16);
  img->sliced = true;
  scene.activate();
  EXPECT_EQ(commandOf(draw(), 4)->texture, nullptr);
  img->sprite = striped;
  EXPECT_EQ(commandOf(draw(), 4)->texture, striped.texture.get());
}

TEST_F(DrawTest, SteadyStateBuildsDoNotAllocate) {
  for (int i = 0; i < 20; ++i) {
    dg::Image* img =
        box("img" + std::to_string(i), RectDesc::at({0.05f * i, 0.5f}, {0, 0}, {40, 40}));
    auto* t = img->gameObject().addComponent<dg::Text>("Hız 123 km/h", 24.0f);
    (void)t;
  }
  dg::Image* gauge = box("gauge", RectDesc::at({0.5f, 0.5f}, {0, 0}, {200, 200}));
  gauge->fillMethod = dg::FillMethod::Radial360;
  gauge->setFillAmount(0.3f);
  scene.activate();
  dg::UiDrawList list;
  for (int i = 0; i < 3; ++i) {  // warm up: layouts, atlases, buffers
    list.clear();
    dg::UiSystem::buildDrawList(list);
    dg::UiSystem::drawOverlayText(list, "FPS: 60 / Max: 60\nobjects 42", {4, 4}, 14);
  }
  const uint64_t before = gNews.load();
  for (int i = 0; i < 10; ++i) {
    list.clear();
    dg::UiSystem::buildDrawList(list);
    dg::UiSystem::drawOverlayText(list, "FPS: 60 / Max: 60\nobjects 42", {4, 4}, 14);
  }
  EXPECT_EQ(gNews.load() - before, 0u);
}

}  // namespace
