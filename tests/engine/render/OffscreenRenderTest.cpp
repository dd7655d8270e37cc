// Renders real frames under SDL's offscreen driver (EGL, Mesa) and checks pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "CheckFailure.h"
#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/FullScreenPass.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/StreamBuffer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/Window.h"

using namespace dg;

namespace {

// One pixel without its alpha. The sum runs from 0 to 765 and serves as a rough brightness in the
// comparisons below.
struct Rgb {
  int r, g, b;
  int sum() const { return r + g + b; }
};

struct OffscreenRender : testing::Test {
  // Set once for the whole suite, because the tests share one window and GL context. While it is
  // false, SetUp skips each test.
  static inline bool gl = false;
  dgtest::EngineReset reset;
  Scene scene{2, "offscreen"};
  Camera* cam = nullptr;
  Light* sun = nullptr;
  UiDrawList ui;
  std::vector<uint8_t> px;
  int w = 0, h = 0;

  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver that the environment already names, so a run can choose
    // another one from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings ws;
    ws.width = 320;
    ws.height = 240;
    ws.hidden = true;
    ws.vsync = false;
    // The renderer is started only if the window opened, since it needs that window's context.
    gl = Window::open(ws) && Renderer::init();
  }
  static void TearDownTestSuite() {
    // The renderer goes first, while the window and its GL context still exist.
    Renderer::shutdown();
    Window::close();
  }
  void SetUp() override {
    // A skip here returns from SetUp with cam and sun still null. The test body does not run then,
    // but TearDown does, so TearDown must not touch them.
    if (!gl)
      GTEST_SKIP() << "no EGL/OpenGL 3.3 here (SDL offscreen driver could not make a context)";
    // These settings are global and outlive the fixture. Fog is off so that it cannot shift the
    // colours the tests compare.
    RenderSettings::renderScale = 1.0f;
    RenderSettings::fog = false;
    scene.activate();
    auto* camGo = scene.createObject("Main Camera");
    camGo->setTag("MainCamera");
    cam = camGo->addComponent<Camera>();
    cam->fieldOfView = 50.0f;
    // From here the camera looks along +z and down at the origin, 5 units away, and sees the top
    // and the -z face of a box placed there.
    camGo->transform().setPosition(Vec3(0, 3, -4));
    camGo->transform().lookAt(Vec3(0, 0, 0));
    sun = scene.createObject("Sun")->addComponent<Light>(LightType::Directional);
    // Light travelling mostly down and a little forward: the top is lit, the front face (-z) not.
    sun->transform().setRotation(math::lookRotation(Vec3(0.1f, -1.0f, 0.3f)));
    sun->intensity = 0.9f;
  }
  // Read when the fixture is constructed, before SetUp or a test body can change the global value.
  // TearDown puts it back.
  const Color savedAmbient = RenderSettings::ambient;
  void TearDown() override {
    RenderSettings::renderScale = 1.0f;
    RenderSettings::fog = true;
    RenderSettings::ambient = savedAmbient;
  }

  // Runs one whole frame and leaves its pixels and size in px, w and h, which at() and atWorld()
  // read. The scene steps before the render so that changes made by the test are in the picture.
  // The list in ui is not emptied, so quads added once are drawn again by each later call. A
  // failed read ends only this method, not the test that called it.
  void frame() {
    dgtest::stepFrame(scene);
    Renderer::updateCameraRigs(1.0f / 60.0f);
    Renderer::render(ui);
    ASSERT_TRUE(Renderer::readPixels(px, w, h));
  }
  // Pixels are four bytes each, in rows from the top. In a 320 wide frame, (5, 5) starts at byte
  // (5 * 320 + 5) * 4 = 6420. The position is not range-checked, so it must lie inside the last
  // frame.
  Rgb at(int x, int y) const {
    const uint8_t* p =
        &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  /// Pixel where a world point lands (top-left origin).
  Rgb atWorld(const Vec3& p) const {
    // The aspect ratio comes from the last frame's size, so frame() must have run first, and again
    // after a resize.
    const Vec4 c = cam->projectionMatrix(static_cast<float>(w) / static_cast<float>(h)) *
                   cam->viewMatrix() * Vec4(p, 1);
    // Dividing by c.w gives -1 to 1 across the view. At a width of 320, 0 maps to column 160. The
    // y line subtracts instead of adding, because rows count downward while clip space points up.
    const int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * static_cast<float>(w));
    const int y = static_cast<int>((0.5f - c.y / c.w * 0.5f) * static_cast<float>(h));
    // A point outside the view gives the nearest edge pixel rather than a read outside the buffer,
    // so a wrong position shows up as a wrong colour and not as an error.
    return at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
  }
};

TEST_F(OffscreenRender, LitBoxShowsABrightTopADarkerFrontAndSky) {
  scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit, Color{0.9f, 0.3f, 0.2f, 1}));
  frame();
  EXPECT_EQ(w, Screen::width);
  // The unit box reaches from -0.5 to 0.5, so this point lies on its top face and the next one in
  // the middle of its front face.
  const Rgb top = atWorld(Vec3(0, 0.5f, 0.1f));
  const Rgb front = atWorld(Vec3(0, 0, -0.5f));
  const Rgb sky = at(w / 2, 2);
  EXPECT_GT(top.r, 150) << "the lit face is bright";
  EXPECT_GT(top.sum(), front.sum() + 60) << "the face away from the sun is darker";
  EXPECT_GT(front.r, front.b) << "still the box's colour, lit by ambient";
  EXPECT_GT(front.sum(), 60) << "ambient keeps shaded faces readable";
  EXPECT_GT(sky.b, sky.r) << "a blue sky above";
  EXPECT_GT(sky.sum(), 300);
  EXPECT_GE(Renderer::stats().drawCalls, 2u);
  // Exactly the box's 12 triangles: the sky adds to the draw calls but not to this count.
  EXPECT_EQ(Renderer::stats().triangles, 12u);
}

TEST_F(OffscreenRender, LampLightsTheGroundNearItPerVertex) {
  // With the sun off and ambient low, the lamp is the only thing that can make the ground bright.
  sun->intensity = 0.0f;
  RenderSettings::ambient = Color{0.1f, 0.1f, 0.1f, 1};
  // 40 cells over 20 units put a vertex every 0.5 units. Lighting is computed at the vertices, so
  // a coarse plane could miss the lamp's bright spot.
  scene.createObject("ground")->addComponent<MeshRenderer>(MeshBuilder::plane(20, 20, 40, 40),
                                                           Material::create());
  // The frame before the lamp exists gives the baseline for the same ground point.
  frame();
  const Rgb dark = atWorld(Vec3(0, 0, 0));
  auto* lamp = scene.createObject("lamp")->addComponent<Light>(LightType::Point);
  lamp->transform().setPosition(Vec3(0, 1.5f, 0));
  lamp->intensity = 1000.0f;
  lamp->range = 8.0f;
  frame();
  const Rgb lit = atWorld(Vec3(0, 0, 0));
  // The lamp hangs at height 1.5, so this point is about 9.6 units from it, outside the range of 8
  // but still on the plane and in view.
  const Rgb farAway = atWorld(Vec3(0, 0, 9.5f));
  EXPECT_GT(lit.sum(), dark.sum() + 200);
  EXPECT_LT(farAway.sum(), lit.sum() / 2) << "beyond its range the lamp adds nothing";
}

TEST_F(OffscreenRender, ReducedRenderScaleStillDrawsAndUiStaysOnTop) {
  scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit, Color{0.2f, 0.9f, 0.2f, 1}));
  RenderSettings::renderScale = 0.5f;
  const uint32_t red = packRgba(1, 0, 0, 1);
  // A 20 pixel square in the top left corner. Without a texture it shows its vertex colour, and
  // at(5, 5) below falls inside it.
  const UiVertex q[4] = {
      {0, 0, 0, 0, red}, {20, 0, 1, 0, red}, {20, 20, 1, 1, red}, {0, 20, 0, 1, red}};
  ui.addQuad(nullptr, false, q);
  frame();
  EXPECT_EQ(w, Screen::width) << "the frame is full size";
  // The projection uses the full-size w and h, so the same world point works at half scale too.
  const Rgb box = atWorld(Vec3(0, 0.5f, 0.1f));
  EXPECT_GT(box.g, box.r + 50);
  const Rgb corner = at(5, 5);
  EXPECT_GT(corner.r, 240);
  EXPECT_LT(corner.g, 20);
}

TEST_F(OffscreenRender, SingleChannelTexturesSampleAsGreyCoverage) {
  // An R8 page (glyph coverage) must look like the grey RGBA page it replaces, drawn as a plain
  // texture or as coverage (alphaFromRed); the mipmap-free page still samples when minified.
  auto r8 = std::make_shared<Texture>(4, 4, std::vector<uint8_t>(16, 200), false, true,
                                      TextureFormat::R8, false);
  // One byte per pixel makes 4 x 4 = 16 bytes, where RGBA8 would need 64.
  EXPECT_EQ(r8->pixels().size(), 16u);
  EXPECT_FALSE(r8->mipmaps());
  const uint32_t white = packRgba(1, 1, 1, 1);
  const UiVertex plain[4] = {
      {0, 0, 0, 0, white}, {20, 0, 1, 0, white}, {20, 20, 1, 1, white}, {0, 20, 0, 1, white}};
  const UiVertex cov[4] = {
      {40, 0, 0, 0, white}, {60, 0, 1, 0, white}, {60, 20, 1, 1, white}, {40, 20, 0, 1, white}};
  // One screen pixel for the whole 4 x 4 page, which forces the texture to be minified.
  const UiVertex tiny[4] = {
      {80, 0, 0, 0, white}, {81, 0, 1, 0, white}, {81, 1, 1, 1, white}, {80, 1, 0, 1, white}};
  ui.addQuad(r8.get(), false, plain);
  ui.addQuad(r8.get(), true, cov);
  ui.addQuad(r8.get(), true, tiny);
  frame();
  // Background for the blend sums: right of the quads, and on the row where the two large ones are
  // sampled, so that a vertical sky gradient does not disturb the comparison.
  const Rgb bg = at(100, 10);
  // Blended over the sky: a plain grey texel is (v, v, v, v), coverage is white at alpha v.
  const float v = 200.0f / 255.0f;
  // Computes colour * v + background * (1 - v) for each channel, with v about 0.784. Over a
  // background of 128, the plain quad, whose colour is itself v, should give about 157 + 28 = 185.
  // The coverage quad, whose colour is white, should give about 200 + 28 = 228.
  auto expectBlend = [&](Rgb c, float rgb, const char* what) {
    const int bgc[3] = {bg.r, bg.g, bg.b};
    const int got[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(got[k], (rgb * v + static_cast<float>(bgc[k]) / 255.0f * (1.0f - v)) * 255.0f,
                  3.0f)
          << what << k;
  };
  expectBlend(at(10, 10), v, "plain ");
  expectBlend(at(50, 10), 1.0f, "coverage ");
  EXPECT_NE(at(80, 0).sum(), bg.sum()) << "minified page still drawn";
}

TEST(Texture, APixelBufferOfTheWrongSizeIsAFailedCheck) {
  struct Case {
    int w, h;
    size_t bytes;
    TextureFormat format;
    bool ok;
  };
  // The buffer must hold width * height * 4 bytes for Rgba8 and width * height for R8. In the last
  // row 0 * -3 matches the 0 bytes given, so the product alone is not enough: the dimensions must
  // be checked as well.
  const Case cases[] = {{2, 2, 16, TextureFormat::Rgba8, true},
                        {2, 2, 4, TextureFormat::R8, true},
                        {2, 2, 4, TextureFormat::Rgba8, false},  // R8's size for RGBA8
                        {2, 2, 16, TextureFormat::R8, false},
                        {0, -3, 0, TextureFormat::R8, false}};
  for (const Case& c : cases) {
    // The returned text is empty when no check failed, which is what the comparison with ok relies
    // on.
    const std::string failed = dgtest::failedCheck([&] {
      Texture t(c.w, c.h, std::vector<uint8_t>(c.bytes, 7), false, true, c.format);
      EXPECT_EQ(t.pixels().size(), c.bytes);
    });
    EXPECT_EQ(failed.empty(), c.ok) << c.w << "x" << c.h << ": " << failed;
  }
  EXPECT_FALSE(Texture(1, 1, {0, 0, 0, 0}, false, false).mipmaps())
      << "pixel-exact textures never mip";
}

TEST(Texture, LoadSaysWhyAFileIsNoTextureAndLogsNothing) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dg-texture-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.png").string();
  // Four pixels, row by row: red and green on top, blue and a nearly transparent grey below. The
  // stride passed on writing is 8, two pixels of 4 bytes.
  const uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 9};
  ASSERT_NE(stbi_write_png(good.c_str(), 2, 2, 4, px, 8), 0);
  // The temporary stream closes at the end of the statement, which leaves a file of zero bytes.
  std::ofstream(dir / "empty.png");
  std::ofstream(dir / "text.png") << "not a picture at all";
  {
    std::ifstream in(good, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Half the file still begins with a valid PNG signature, so the failure has to come from
    // decoding and not from recognising the format.
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  struct Row {
    const char* file;
    bool ok;
  } rows[] = {
      {"good.png", true},  {"missing.png", false}, {"empty.png", false},
      {"text.png", false}, {"cut.png", false},  // a PNG cut in half
  };
  int lines = 0;
  // Counts every entry that is not Info. The sink refers to the local counter, so it has to be
  // removed before the test returns.
  const int sink =
      Log::addSink([&](LogLevel level, const char*) { lines += level != LogLevel::Info; });
  for (const Row& r : rows) {
    const std::string path = (dir / r.file).string();
    const Result<std::shared_ptr<Texture>> loaded = Texture::load(path);
    EXPECT_EQ(loaded.ok(), r.ok) << r.file << ": " << loaded.error();
    if (r.ok) {
      EXPECT_EQ(loaded.value()->width(), 2);
      // Byte 10 is channel 2, blue, of pixel 2, the first pixel of the second row.
      EXPECT_EQ(loaded.value()->pixels()[4 * 2 + 2], 255) << "the third pixel is blue";
    } else {
      EXPECT_NE(loaded.error().find(path), std::string::npos) << "names the file";
    }
  }
  Log::removeSink(sink);
  EXPECT_EQ(lines, 0) << "the caller logs what it does instead";
  std::filesystem::remove_all(dir);
}

TEST_F(OffscreenRender, ResizedWindowRendersAtItsNewSizeAtEveryScale) {
  scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit, Color{0.2f, 0.2f, 0.9f, 1}));
  for (float scale : {1.0f, 0.5f}) {
    RenderSettings::renderScale = scale;
    // Changes the aspect ratio from 2:1 to 4:3 at both scales. Ending on 320 x 240 leaves the
    // shared window at the size the suite opened it with.
    for (Vec2 size : {Vec2(400, 200), Vec2(320, 240)}) {
      Window::setSize(static_cast<int>(size.x), static_cast<int>(size.y));
      frame();
      EXPECT_EQ(w, static_cast<int>(size.x)) << scale;
      EXPECT_EQ(h, static_cast<int>(size.y)) << scale;
      const Rgb box = atWorld(Vec3(0, 0.5f, 0.1f));
      EXPECT_GT(box.b, box.r + 50) << "the box is still centred after resizing at scale " << scale;
    }
  }
}

TEST_F(OffscreenRender, TextureAndEmissionPropertiesReachThePixels) {
  sun->intensity = 0.0f;
  RenderSettings::ambient = Color{0, 0, 0, 1};  // only emission can light the box
  auto* box = scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit));
  Material* m = box->material(0);
  // The rows build on each other: each setup changes the same material and inherits what earlier
  // rows set, so their order matters.
  const struct {
    const char* what;
    void (*setup)(Material&);
    int r, g, b;  // expected pixel, +-40
  } rows[] = {
      {"dark without light", [](Material&) {}, 0, 0, 0},
      {"emission colour",
       [](Material& mm) {
         mm.setColor("_Emission", Color{1, 0, 0, 1});
       },
       255, 0, 0},
      {"emission float scales it", [](Material& mm) { mm.setFloat("_Emission", 0.5f); }, 128, 0, 0},
      {"emission map tints it",
       [](Material& mm) {
         // Undoes the 0.5 of the row above. The emission colour is still red, so the yellow map
         // should come out as (255 * 1, 255 * 0, 0), pure red.
         mm.setFloat("_Emission", 1.0f);
         mm.setTexture("_EmissionMap", Texture::solid(255, 255, 0));
       },
       255, 0, 0},
      {"main texture, unlit",
       [](Material& mm) {
         mm.setKind(ShaderKind::Unlit);
         // Clears the red left by earlier rows, which could otherwise add to the green texture.
         mm.setColor("_Emission", Color{0, 0, 0, 1});
         mm.setTexture("_MainTex", Texture::solid(0, 255, 0));
       },
       0, 255, 0},
      {"colour times texture",
       [](Material& mm) {
         // The green texture from the row above is still set: 255 * 0.5 rounds to 128.
         mm.setColor("_Color", Color{0.5f, 0.5f, 0.5f, 1});
       },
       0, 128, 0},
  };
  for (const auto& r : rows) {
    r.setup(*m);
    frame();
    const Rgb p = atWorld(Vec3(0, 0.5f, 0.1f));
    EXPECT_NEAR(p.r, r.r, 40) << r.what;
    EXPECT_NEAR(p.g, r.g, 40) << r.what;
    EXPECT_NEAR(p.b, r.b, 40) << r.what;
  }
}

TEST_F(OffscreenRender, LitAndUnlitMaterialsShareAFrameInEitherOrder) {
  // Lit or not is switched per draw inside one program: neither may leak into the next draw.
  sun->intensity = 0.0f;
  RenderSettings::ambient = Color{0, 0, 0, 1};  // a lit surface stays black
  auto* a = scene.createObject("a");
  auto* b = scene.createObject("b");
  a->addComponent<MeshRenderer>(MeshBuilder::box(),
                                Material::create(ShaderKind::Lit, Color{1, 1, 1, 1}));
  b->addComponent<MeshRenderer>(MeshBuilder::box(),
                                Material::create(ShaderKind::Unlit, Color{0, 0, 1, 1}));
  for (float near : {-0.8f, 0.8f}) {  // opaque draws go front to back: swap who is first
    // The camera is at z -4, so -0.8 puts the lit box in front and 0.8 puts it behind. The boxes
    // are 1.6 apart in x and cover -1.3 to -0.3 and 0.3 to 1.3, so neither hides the other's top.
    a->transform().setPosition(Vec3(near, 0, near));
    b->transform().setPosition(Vec3(-near, 0, -near));
    frame();
    const Rgb lit = atWorld(Vec3(near, 0.5f, near));
    const Rgb unlit = atWorld(Vec3(-near, 0.5f, -near));
    EXPECT_LT(lit.sum(), 30) << "lit box without any light, nearer at " << near;
    EXPECT_GT(unlit.b, 230) << "unlit box keeps its colour, farther at " << near;
    EXPECT_LT(unlit.r + unlit.g, 30);
  }
}

TEST_F(OffscreenRender, AMeshThatLetsGoOfItsArraysStillDraws) {
  // Also both index kinds: indices that only count up (drawn as arrays, no index buffer), and
  // the same box with two triangles listed the other way round (an index buffer).
  auto kept = MeshBuilder::box();
  // Exchanges the first two triangles whole, so the shape and winding stay the same but the
  // indices no longer count up from 0.
  std::swap_ranges(kept->indices.begin(), kept->indices.begin() + 3, kept->indices.begin() + 3);
  auto freed = MeshBuilder::box();
  freed->keepArraysAfterUpload = false;
  // Taken before the upload, because the arrays they describe are gone after the first frame.
  const size_t verts = freed->vertexCount(), idx = freed->indexCount();
  auto* a = scene.createObject("kept");
  a->transform().setPosition(Vec3(-0.8f, 0, 0));
  a->addComponent<MeshRenderer>(kept, Material::create(ShaderKind::Unlit, Color{1, 0, 0, 1}));
  auto* b = scene.createObject("freed");
  b->transform().setPosition(Vec3(0.8f, 0, 0));
  b->addComponent<MeshRenderer>(freed, Material::create(ShaderKind::Unlit, Color{0, 0, 1, 1}));
  for (int i = 0; i < 2; ++i) {  // the upload frame, then a frame drawn from GL alone
    frame();
    EXPECT_GT(atWorld(Vec3(-0.8f, 0.5f, 0)).r, 230) << "frame " << i;
    EXPECT_GT(atWorld(Vec3(0.8f, 0.5f, 0)).b, 230) << "frame " << i;
    EXPECT_EQ(Renderer::stats().triangles, 24u) << "frame " << i;
  }
  EXPECT_NE(kept->gpu.ibo, 0u);
  EXPECT_EQ(freed->gpu.ibo, 0u) << "counting indices need no buffer";
  EXPECT_FALSE(kept->positions.empty()) << "meshes keep their arrays unless they say otherwise";
  EXPECT_TRUE(freed->positions.empty() && freed->indices.empty() && freed->colors.empty());
  // The counts must survive the arrays, as drawing and the triangle statistics still need them.
  EXPECT_EQ(freed->vertexCount(), verts);
  EXPECT_EQ(freed->indexCount(), idx);
  EXPECT_EQ(freed->triangleCount(), 12u);
}

TEST_F(OffscreenRender, UiDrawsJoinAcrossTexturesOnlyWhereNothingOverlaps) {
  // Panels and labels alternate textures; a command may move ahead of earlier ones only when
  // they do not overlap, so whatever is drawn later still ends up on top.
  auto red = Texture::solid(255, 0, 0);
  auto green = Texture::solid(0, 255, 0);
  auto quad = [&](const Texture* t, float x, float y) {
    const uint32_t c = packRgba(1, 1, 1, 1);
    const UiVertex q[4] = {
        {x, y, 0, 0, c}, {x + 20, y, 1, 0, c}, {x + 20, y + 20, 1, 1, c}, {x, y + 20, 0, 1, c}};
    ui.addQuad(t, false, q);
  };
  // A frame with an empty UI list gives the number of draws the scene needs, which the later
  // counts are measured against.
  frame();
  const uint32_t sceneDraws = Renderer::stats().drawCalls;
  // Two widgets side by side: a red panel with a green label over it, twice.
  quad(red.get(), 0, 0);
  quad(green.get(), 10, 10);
  quad(red.get(), 100, 0);
  quad(green.get(), 110, 10);
  frame();
  // The second red panel overlaps nothing before it and can join the first, and the second label
  // joins the first label. Four quads become two draws.
  EXPECT_EQ(Renderer::stats().drawCalls, sceneDraws + 2) << "the panels in one draw, the labels";
  EXPECT_GT(at(15, 15).g, 230) << "the label stays over its panel";
  EXPECT_GT(at(115, 15).g, 230);
  EXPECT_GT(at(5, 5).r, 230);
  // A third red panel over the second label must come after it.
  quad(red.get(), 112, 12);
  // The first four quads are still in the list, so five are drawn. The new panel covers 112 to 132
  // across and overlaps the label at 110 to 130. It cannot move ahead of that label to join the
  // other red panels, and so costs a third draw.
  frame();
  EXPECT_EQ(Renderer::stats().drawCalls, sceneDraws + 3);
  EXPECT_GT(at(125, 25).r, 230) << "the later panel covers the label it overlaps";
  // Column 111 is inside the label but one pixel left of the new panel.
  EXPECT_GT(at(111, 11).g, 230) << "and leaves the rest of the label";
}

TEST_F(OffscreenRender, ShadersAlsoBuildAsGlslEs300) {
  // Phones get the same sources with an ES version line; Mesa compiles ES 3.00 in a desktop
  // context, so a construct outside the common subset fails here.
  using namespace dg::detail;
  const struct {
    const char* name;
    const char* vs;
    const char* fs;
    const char* defines;
  } programs[] = {
      {"scene, both maps", kSceneVs, kSceneFs, "#define TEX\n#define EMISSION_MAP\n"},
      {"scene, colour per vertex", kSceneVs, kSceneFs, ""},
      {"scene, main texture", kSceneVs, kSceneFs, "#define TEX\n"},
      {"scene, emission map", kSceneVs, kSceneFs, "#define EMISSION_MAP\n"},
      {"sky", kSkyVs, kSkyFs, ""},
      {"ui", kUiVs, kUiFs, ""},
      {"blit", kPassVs, kBlitFs, ""},
  };
  // The last argument selects the ES version line, and 0 is the value GL never uses for a program.
  // Compiling needs a context, hence the fixture.
  for (const auto& p : programs)
    EXPECT_NE(buildProgram(p.name, p.vs, p.fs, p.defines, true), 0u) << p.name;
}

TEST_F(OffscreenRender, CullingSkipsWhatTheCameraCannotSee) {
  scene.createObject("front")->addComponent<MeshRenderer>(MeshBuilder::box(), Material::create());
  auto* behind = scene.createObject("behind");
  // The camera stands at z -4 and looks toward +z, so this box is behind it.
  behind->transform().setPosition(Vec3(0, 3, -20));
  behind->addComponent<MeshRenderer>(MeshBuilder::box(), Material::create());
  auto* far = scene.createObject("far");
  // The camera is 4 units behind the origin, which puts this box 54 units beyond the draw
  // distance.
  far->transform().setPosition(Vec3(0, 0, RenderSettings::drawDistance + 50));
  far->addComponent<MeshRenderer>(MeshBuilder::box(), Material::create());
  frame();
  EXPECT_EQ(Renderer::stats().culled, 2u);
  EXPECT_EQ(Renderer::stats().triangles, 12u);
}

TEST_F(OffscreenRender, BrokenMeshesAndMissingMaterialsDrawWhatIsSound) {
  auto bad = MeshBuilder::box();
  bad->indices[4] = 999;                  // past the vertex array: a bug in its builder
  // Each entry is a first index and a count. The box has 36 indices, so only 6 of the 600 claimed
  // from index 30 exist.
  bad->subMeshes = {{0, 36}, {30, 600}};  // the second runs past the end
  bad->markDirty();
  auto* r =
      scene.createObject("bad")->addComponent<MeshRenderer>(bad, nullptr);  // no material: default
  EXPECT_THAT(dgtest::failedCheck([&] { frame(); }), testing::HasSubstr("past its vertices"));
  // Any valid vertex will do, since the test counts triangles and does not look at the shape. The
  // mesh must be marked dirty again for the change to be picked up.
  bad->indices[4] = 0;
  bad->markDirty();
  frame();
  // No materials: every submesh in the default one; the overlong one is cut at the end (2
  // triangles).
  EXPECT_EQ(Renderer::stats().triangles, 14u);
  // One material for two submeshes: the first draws its 12 triangles and the second is left out.
  r->setSharedMaterials({Material::create()});
  frame();
  EXPECT_EQ(Renderer::stats().triangles, 12u)
      << "a submesh without a material of its own is not drawn";
  scene.createObject("empty")->addComponent<MeshRenderer>(std::make_shared<Mesh>(),
                                                          Material::create());
  frame();
  EXPECT_EQ(Renderer::stats().triangles, 12u);
}

TEST_F(OffscreenRender, ScreenshotWritesAPngOfTheFrame) {
  scene.createObject("box")->addComponent<MeshRenderer>(MeshBuilder::box(), Material::create());
  frame();
  const auto path = (std::filesystem::temp_directory_path() / "dg_render_shot.png").string();
  ASSERT_TRUE(Renderer::saveScreenshot(path));
  int iw = 0, ih = 0, n = 0;
  // The 4 asks for four channels whatever the file holds, so the bytes line up with px.
  stbi_uc* data = stbi_load(path.c_str(), &iw, &ih, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(iw, w);
  EXPECT_EQ(ih, h);
  EXPECT_EQ(data[0], px[0]) << "top row first, like readPixels";
  stbi_image_free(data);
  std::filesystem::remove(path);
  EXPECT_FALSE(Renderer::saveScreenshot("/nonexistent-dir/x.png"))
      << "an unwritable path fails cleanly";
}

TEST(RendererHeadless, EverythingIsANoOpWithoutGl) {
  if (Renderer::available()) GTEST_SKIP() << "a context is open in this process";
  UiDrawList ui;
  Renderer::render(ui);
  EXPECT_FALSE(Renderer::saveScreenshot("/tmp/never.png"));
  std::vector<uint8_t> px;
  // Starting at 1 shows that a failed read sets the width to 0 instead of leaving the old value.
  int w = 1, h = 1;
  EXPECT_FALSE(Renderer::readPixels(px, w, h));
  EXPECT_EQ(w, 0);
  Renderer::updateCameraRigs(1.0f / 60.0f);  // no camera, no rigs: nothing to do, no crash
}

}  // namespace

namespace {

TEST(WindowWithoutGl, OpenFailsWithOneErrorAndDrawingStaysOff) {
  if (Window::isOpen()) GTEST_SKIP() << "a window is open in this process";
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv may invalidate the text that getenv returned. After that, old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  // Here the last argument is 1, so the dummy driver replaces whatever the environment names.
  setenv("SDL_VIDEODRIVER", "dummy", 1);  // a video driver with no GL at all
  int errors = 0;
  const int sink =
      Log::addSink([&](LogLevel level, const char*) { errors += level == LogLevel::Error; });
  EXPECT_FALSE(Window::open());
  EXPECT_EQ(errors, 1) << "one clear line, not a cascade";
  EXPECT_FALSE(Window::isOpen());
  EXPECT_FALSE(Renderer::init()) << "no window: no GL calls, just false";
  EXPECT_FALSE(Renderer::available());
  Log::removeSink(sink);
  // A variable that was not set is removed again. Left set, it would stop SetUpTestSuite from
  // choosing the offscreen driver, as that call does not overwrite.
  if (old)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace

TEST_F(OffscreenRender, ScreenEffectAtRestDrawsNothingOnAnyShape) {
  // A car standing still ("_Speed" 0, "_Circle" 6) must leave every pixel alone, on wide phones
  // and tall ones too; at full strength it darkens the rim and keeps the centre clear.
  scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit, Color{0.9f, 0.3f, 0.2f, 1}));
  auto* pass = scene.createObject("effect")->addComponent<FullScreenPass>();
  const struct {
    int w, h;
    float scale;
  } shapes[] = {
      {320, 240, 1.0f},  // 4:3 tablet
      {427, 240, 1.0f},  // 16:9
      {520, 240, 1.0f},  // 19.5:9 phone, landscape
      {110, 240, 1.0f},  // the same phone upright (the offscreen surface grows no taller)
      {520, 240, 0.5f},  // reduced 3D resolution
  };
  for (const auto& c : shapes) {
    Window::setSize(c.w, c.h);
    RenderSettings::renderScale = c.scale;
    pass->setEnabled(false);
    frame();
    // A copy, because the next frame() overwrites px. Nothing in the scene moves, so any later
    // difference comes from the effect.
    const std::vector<uint8_t> without = px;
    pass->setEnabled(true);
    pass->material->setFloat("_Speed", 0.0f);
    pass->material->setFloat("_Circle", 6.0f);
    frame();
    EXPECT_EQ(Renderer::stats().effectTriangles, 0u) << c.w << "x" << c.h;
    EXPECT_TRUE(px == without) << "strength 0 changed pixels at " << c.w << "x" << c.h;
    // Like at(), but for either image, and returning the channel sum. Both images have the current
    // width.
    const auto pixel = [&](const std::vector<uint8_t>& img, int x, int y) {
      const uint8_t* p = &img[(static_cast<size_t>(y) * static_cast<size_t>(w) + x) * 4];
      return p[0] + p[1] + p[2];
    };
    // The tunnel alone darkens the rim; the lines alone change some pixels; neither the centre.
    pass->material->setFloat("_Circle", 2.0f);
    frame();
    EXPECT_GT(Renderer::stats().effectTriangles, 0u);
    // The margin of 60 is on the sum of three channels, about 20 for each.
    EXPECT_LT(pixel(px, 1, 1), pixel(without, 1, 1) - 60)
        << "the rim darkens at " << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_NEAR(pixel(px, w / 2, h / 2), pixel(without, w / 2, h / 2), 3) << "the centre is clear";
    // Now the other half alone: "_Circle" goes back to its resting 6 while "_Speed" leaves 0.
    pass->material->setFloat("_Speed", -1.0f);
    pass->material->setFloat("_Circle", 6.0f);
    frame();
    EXPECT_GT(Renderer::stats().effectTriangles, 0u);
    EXPECT_FALSE(px == without) << "speed lines show";
    EXPECT_NEAR(pixel(px, w / 2, h / 2), pixel(without, w / 2, h / 2), 3) << "the centre is clear";
  }
  // The window belongs to the whole suite, so the next test must find it at its usual size.
  Window::setSize(320, 240);
}

TEST_F(OffscreenRender, UiStaysPixelSharpAtEveryRenderScale) {
  // One-pixel UI lines over the scene: drawn at the screen's own resolution, they neither blur
  // nor move whatever resolution the 3D view uses.
  scene.createObject("box")->addComponent<MeshRenderer>(
      MeshBuilder::box(), Material::create(ShaderKind::Lit, Color{0.2f, 0.9f, 0.2f, 1}));
  const uint32_t white = packRgba(1, 1, 1, 1), black = packRgba(0, 0, 0, 1);
  auto line = [&](float x, uint32_t c) {
    const UiVertex q[4] = {
        {x, 0, 0, 0, c}, {x + 1, 0, 1, 0, c}, {x + 1, 240, 1, 1, c}, {x, 240, 0, 1, c}};
    ui.addQuad(nullptr, false, q);
  };
  // Every second column gets a line: 100 is black, 102 white, 104 black. The columns between show
  // the scene, so blur or a shift would mix its colour into the lines. The quads are added once
  // and stay in the list for all five scales.
  for (int x = 100; x < 140; x += 2) line(static_cast<float>(x), x % 4 ? white : black);
  for (float scale : {1.0f, 0.85f, 0.7f, 0.6f, 0.5f}) {
    RenderSettings::renderScale = scale;
    frame();
    for (int x = 100; x < 140; x += 2) {
      const Rgb c = at(x, 120);
      if (x % 4)
        EXPECT_EQ(c.sum(), 765) << "white line at " << x << ", scale " << scale;
      else
        EXPECT_EQ(c.sum(), 0) << "black line at " << x << ", scale " << scale;
    }
  }
}

TEST_F(OffscreenRender, StreamBuffersKeepTheirSizeWhenOrphaned) {
  // Where the driver may still read a slot its storage is orphaned (always in a browser, whose
  // fences are only polled): fresh storage of the same size, not double the last one.
  detail::FrameFences fences;
  detail::StreamRing ring;
  ring.create([] {});
  const std::vector<uint8_t> small(256), large(1000);
  // Reads the size of whichever buffers are bound, so it must follow an upload, which leaves the
  // slot it used bound.
  auto sizes = [] {
    GLint v = 0, i = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &v);
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &i);
    return std::pair{v, i};
  };
  for (int k = 0; k < 12; ++k) {  // all in one frame: every upload after the first two orphans
    // 256 bytes of vertices and 128 bytes of indices. If orphaning doubled the storage, the sizes
    // would soon read 512 and 256.
    ring.upload(fences, small.data(), small.size(), small.data(), small.size() / 2);
    EXPECT_EQ(sizes(), (std::pair{256, 128})) << "upload " << k;
  }
  // Only the vertex data outgrows its storage; 100 bytes of indices still fit in 128.
  ring.upload(fences, large.data(), large.size(), large.data(), 100);
  EXPECT_EQ(sizes().first, 1000) << "data that does not fit grows the storage";
  // Unbound first, so that no later GL call works on a vertex array the ring has deleted.
  glBindVertexArray(0);
  ring.destroy();
  fences.reset();
}
