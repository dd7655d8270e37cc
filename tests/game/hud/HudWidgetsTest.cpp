// The race widgets in a bare scene: gauge, mini-map, arrow, frame-rate readout and labels.
#include <cmath>
#include <cstdio>
#include <limits>

#include "Assets/Arrow.h"
#include "Assets/FPSDisplay.h"
#include "Assets/GaugeController.h"
#include "Assets/MiniMap.h"
#include "Assets/PlayerSO.h"
#include "Assets/WorldCanvasFollower.h"
#include "HudFixture.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

using hudtest::HudFixture;
// Checks the race display in two ways: calculations are called directly on tables of inputs, and
// live widgets are wired up in a scene, started and stepped before their result is read. A live
// test connects a widget's fields before the scene starts, then changes a speed, a position or a
// camera and steps again, because the widgets pick up changes as frames run. FPSDisplay::mainCam
// and the dg::Screen values are static and outlive a single object, so tests that depend on them
// set them first. Not-a-number rows pin down what a widget shows when its input is unusable.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Folds the z angle into the range above -180 up to 180, so a needle turned to -90 compares as -90
// even when the engine reports 270. Exactly 180 stays 180.
float zRotation(const dg::Transform& t) {
  float z = t.eulerAngles().z;
  return z > 180.0f ? z - 360.0f : z;
}

// The needle sweeps 180 degrees, from 90 at rest to -90 at top speed: 25 of 50 gives ratio 0.5 and
// angle 90 - 0.5 * 180 = 0. A zero top speed or a speed that is not a number must come out as
// rest.
TEST(GaugeMath, NeedleAndFillFollowTheRatio) {
  struct Case {
    float speed, maxSpeed, fill, needle;
    const char* what;
  } cases[] = {
      {0, 50, 0, 90, "at rest: needle left"},
      {25, 50, 0.5f, 0, "half speed: straight up"},
      {50, 50, 1, -90, "top speed: needle right"},
      {80, 50, 1, -90, "above top speed stays at the stop"},
      {-5, 50, 0, 90, "reversing reads as rest"},
      {10, 0, 0, 90, "no top speed: no division by zero"},
      {kNaN, 50, 0, 90, "not a number reads as rest"},
  };
  for (const Case& c : cases) {
    const float a = GaugeController::ratio(c.speed, c.maxSpeed);
    // The fill is clamped here but the needle gets the ratio as returned, so needleAngle must hold
    // at -90 for 80 of 50 whether or not ratio() itself stops at 1.
    EXPECT_NEAR(dg::math::clamp01(a), c.fill, 1e-6f) << c.what;
    EXPECT_NEAR(GaugeController::needleAngle(a), c.needle, 1e-4f) << c.what;
  }
}

// A tie goes to the even neighbour, so 44.5 gives 44 while 45.5 gives 46; 44.51 is no tie and
// rounds up to 45. Negative, infinite and not-a-number speeds all print as 0.
TEST(GaugeMath, SpeedTextRoundsHalvesToEven) {
  struct Case {
    double kmh;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {44.5, "44"},
      {45.5, "46"},
      {0.5, "0"},
      {1.5, "2"},
      {44.51, "45"},
      {12.5 * 3.6, "45"},  // 12.5 m/s
      {-0.4, "0"},         // never "-0"
      {-30.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {359.9, "360"},
  };
  for (const Case& c : cases) EXPECT_EQ(GaugeController::speedText(c.kmh), c.text) << c.kmh;
}

struct GaugeTest : HudFixture {
  PlayerSO record;
  GaugeController* gauge = nullptr;
  dg::Image* fill = nullptr;
  dg::Transform* needle = nullptr;
  dg::Text* text = nullptr;

  // Call before start(), so that the gauge has its record, image, needle and text when it first
  // refreshes. With maxSpeed at 50, a record speed of 50 is full scale.
  void build() {
    fill =
        dg::RectTransform::create(scene, "Fill", nullptr)->gameObject().addComponent<dg::Image>();
    text =
        dg::RectTransform::create(scene, "Speed", nullptr)->gameObject().addComponent<dg::Text>();
    needle = &make("Ibre")->transform();
    gauge = make("Gauge")->addComponent<GaugeController>();
    gauge->Player = &record;
    gauge->Color = fill;
    gauge->Ibre = needle;
    gauge->Speed = text;
    record.maxSpeed = 50.0f;
  }
};

TEST_F(GaugeTest, RefreshesEveryFourHundredthsOfASecond) {
  build();
  start();
  step();
  EXPECT_NEAR(zRotation(*needle), 90.0f, 1e-3f);
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  EXPECT_EQ(text->text(), "0");  // no car body: nothing moves
  // Changed straight after a refresh, so the old needle angle on the next step shows that the
  // gauge is waiting out its interval, not that it missed the speed.
  record.speed = 50.0f;
  step();  // 1/30 s since the refresh: not yet
  EXPECT_NEAR(zRotation(*needle), 90.0f, 1e-3f);
  // Two more frames of 1/60 s take the time since the refresh past 0.04 s, and the needle and the
  // fill both jump to full scale at once.
  step(2);
  EXPECT_NEAR(zRotation(*needle), -90.0f, 1e-3f);
  EXPECT_EQ(fill->fillAmount(), 1.0f);
}

// The span between the two edges maps linearly to -200..200 and is clamped there. Swapped edges
// still work: 25 between 100 and 0 is (25 - 100) / (0 - 100) = 0.75 of the way, so -200 + 0.75 *
// 400 = 100. Equal edges and not-a-number input fall back to -200.
TEST(MiniMapMath, MapsIntoTheSquareAndSticksToItsBorder) {
  struct Case {
    float v, e0, e1, out;
    const char* what;
  } cases[] = {
      {0, 0, 100, -200, "on the low marker"},
      {100, 0, 100, 200, "on the high marker"},
      {50, 0, 100, 0, "in the middle"},
      {150, 0, 100, 200, "beyond the high marker"},
      {-5, 0, 100, -200, "below the low marker"},
      {7, 5, 5, -200, "equal edges"},
      {25, 100, 0, 100, "edges the other way round"},
      {kNaN, 0, 100, -200, "not a number"},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(MiniMap::mapCoordinate(c.v, c.e0, c.e1), c.out, 1e-4f) << c.what;
}

// A map over the world square x -100..100, z -50..150, in its own scene.
struct MapWorld {
  dg::Scene& scene;
  MiniMap* map = nullptr;
  dg::Image* playerIcon = nullptr;
  dg::Transform* player = nullptr;
  std::vector<dg::Transform*> bots;
  int made = 0;

  dg::Transform* at(const char* name, dg::Vec3 p) {
    dg::GameObject* go = scene.createObject(name);
    go->transform().setPosition(p);
    return &go->transform();
  }
  // Builds everything before the caller activates the scene. botsSet must not exceed botSlots,
  // since the loop writes into Bots after it is sized to botSlots; slots past botsSet stay unset
  // on purpose.
  MapWorld(dg::Scene& s, int botSlots, int botsSet) : scene(s) {
    dg::Image* mapImage =
        dg::RectTransform::create(scene, "Map", nullptr)->gameObject().addComponent<dg::Image>();
    playerIcon = dg::RectTransform::create(scene, "PlayerIcon", &mapImage->transform())
                     ->gameObject()
                     .addComponent<dg::Image>();
    player = at("Player", {0, 0, 0});
    map = mapImage->gameObject().addComponent<MiniMap>();
    map->SolAlt = at("SolAlt", {-100, 0, -50});
    map->SagAlt = at("SagAlt", {100, 0, -50});
    map->SolUst = at("SolUst", {-100, 0, 150});
    map->Player = player;
    map->Map = mapImage;
    map->PlayerIcon = playerIcon;
    // Counts the icons the map asks for. The lambda captures this, so the MapWorld must stay at
    // its address, uncopied and unmoved, for as long as the map may call it.
    map->BotIconPrefab = [this](dg::Transform& parent) {
      ++made;
      return dg::RectTransform::create(scene, "BotIcon", &parent)
          ->gameObject()
          .addComponent<dg::Image>();
    };
    map->Bots.resize(static_cast<size_t>(botSlots));
    for (int i = 0; i < botsSet; ++i) {
      bots.push_back(at("Bot", {0, 0, 0}));
      map->Bots[static_cast<size_t>(i)] = bots.back();
    }
  }
};

// World x and z become icon x and y. For the car at (50, 3, 0), x is 150 / 200 = 0.75 of the way
// across and gives 100, while z is 50 / 200 = 0.25 of the way up and gives -100. Yaw changes sign
// on the icon, as a clockwise turn on the map is a negative z rotation.
TEST_F(HudFixture, MiniMapPlayerIconFollowsAndTurnsWithTheCar) {
  MapWorld w(scene, 0, 0);
  start();
  struct Case {
    dg::Vec3 at;
    float yaw;
    dg::Vec2 icon;
    float iconZ;
  } cases[] = {
      {{-100, 0, -50}, 0, {-200, -200}, 0},  // on SolAlt
      {{300, 0, 400},
       90,
       {200, 200},
       -90},                                // beyond SagAlt and SolUst, facing +x: turned clockwise
      {{0, 0, 50}, -45, {0, 0}, 45},        // the centre, facing half left
      {{50, 3, 0}, 180, {100, -100}, 180},  // height does not count
  };
  for (const Case& c : cases) {
    w.player->setPosition(c.at);
    w.player->setEulerAngles({0, c.yaw, 0});
    step();
    const dg::Vec3 p = w.playerIcon->transform().localPosition();
    EXPECT_NEAR(p.x, c.icon.x, 1e-3f) << c.yaw;
    EXPECT_NEAR(p.y, c.icon.y, 1e-3f) << c.yaw;
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    // Compare as directions: 180 and -180 are the same turn.
    const float z = zRotation(w.playerIcon->transform());
    // The cosine of the difference is 1 for equal directions whatever full turns lie between them.
    // The tolerance of 1e-5 lets through about a quarter of a degree.
    EXPECT_NEAR(std::cos(glm::radians(z - c.iconZ)), 1.0f, 1e-5f) << c.yaw << " gave " << z;
  }
}

TEST(MiniMap, IconsOnlyForSetSlotsOfTheFirstThree) {
  struct Case {
    int slots, set, icons;
    const char* what;
  } cases[] = {
      {2, 2, 2, "two bots: the third icon stays empty"},
      {4, 4, 3, "only the first three are shown"},
      {3, 1, 1, "unset slots get no icon"},
      {0, 0, 0, "no slots at all"},
  };
  for (const Case& c : cases) {
    // Each row gets its own reset and scene. Locals are destroyed in reverse order, so the scene
    // is gone before the reset is, and no row sees objects from the one before.
    gametest::StateReset reset;
    dg::Scene scene(2, "map");
    MapWorld w(scene, c.slots, c.set);
    scene.activate();
    // Moved after activation, so the icons can only reach the corner by following. World (100,
    // 150) lies on the right and upper markers, which puts both icon coordinates at 200.
    for (int i = 0; i < c.set; ++i) w.bots[static_cast<size_t>(i)]->setPosition({100, 0, 150});
    dgtest::stepFrame(scene);
    EXPECT_EQ(w.made, c.icons) << c.what;
    for (int i = 0; i < 3; ++i) {
      dg::Image* icon = w.map->botIcon(i);
      // Tests both directions: an icon for each expected index, and null for the rest of the
      // three, even when the map has no slots at all.
      EXPECT_EQ(icon != nullptr, i < c.icons) << c.what << " icon " << i;
      if (!icon) continue;
      EXPECT_NEAR(icon->transform().localPosition().x, 200.0f, 1e-3f);
      EXPECT_NEAR(icon->transform().localPosition().y, 200.0f, 1e-3f);
    }
    // A bot that goes away leaves its icon where it was, and nothing breaks.
    if (c.set > 0) {
      // From here w.bots[0] must not be used, as the list holds plain pointers; the check below
      // goes through the icon instead.
      dg::GameObject::destroy(&w.bots[0]->gameObject());
      dgtest::stepFrame(scene);
      dgtest::stepFrame(scene);
      EXPECT_NEAR(w.map->botIcon(0)->transform().localPosition().x, 200.0f, 1e-3f);
    }
  }
}

struct ArrowTest : HudFixture {
  PlayerSO record;
  dg::LineRenderer* line = nullptr;
  // Reads the opacity from the line's material, so it is usable only after build() has set line.
  float alpha() const { return line->material->getFloat("_Alpha"); }
  void build() {
    dg::GameObject* go = make("Arrow");
    line = go->addComponent<dg::LineRenderer>();
    auto* arrow = go->addComponent<Arrow>();
    arrow->Player = &record;
    arrow->lineRenderer = line;
  }
};

// Opacity climbs linearly to 0.5 over one second, so 31 frames give 0.5 * 31 / 60, about 0.258.
// After that it is 0.5 * (1 - speed / 30), held between 0 and 0.5: speed 15 gives 0.25, 30 and
// above give 0, and reversing counts as rest. Not a number hides the arrow.
TEST_F(ArrowTest, FadesInOverASecondThenFollowsTheSpeed) {
  build();
  start();
  step();
  EXPECT_NEAR(alpha(), 0.5f / 60.0f, 1e-4f);  // the first step runs on the first frame
  stepSeconds(0.5);
  EXPECT_NEAR(alpha(), 0.5f * 31.0f / 60.0f, 1e-3f);
  stepSeconds(0.6);
  EXPECT_NEAR(alpha(), 0.5f, 1e-4f);  // at rest after the fade-in
  struct Case {
    float speed, alpha;
  } cases[] = {{15, 0.25f}, {30, 0.0f}, {45, 0.0f}, {0, 0.5f}, {-30, 0.5f}, {kNaN, 0.0f}};
  for (const Case& c : cases) {
    record.speed = c.speed;
    stepSeconds(0.1);
    EXPECT_NEAR(alpha(), c.alpha, 1e-4f) << c.speed;
  }
}

// The rate is one over the smoothed frame time, rounded up: 1 / 0.0166 is about 60.2 and reads 61.
// A frame time of zero or not a number reads 0.
TEST(FpsReadout, Format) {
  struct Case {
    float smoothed;
    int max;
    const char* text;
  } cases[] = {
      {0.0f, 60, "FPS: 0 / Max: 60"},      // nothing measured yet: no 1 / 0
      {0.02f, -1, "FPS: 50 / Max: -1"},    // refresh rate not read yet
      {0.0166f, 60, "FPS: 61 / Max: 60"},  // rounded up
      {0.1f, 144, "FPS: 10 / Max: 144"},  {kNaN, 60, "FPS: 0 / Max: 60"},
  };
  for (const Case& c : cases) EXPECT_EQ(FPSDisplay::readout(c.smoothed, c.max), c.text);
}

TEST_F(HudFixture, FpsReadoutStartsHighAndSettlesOnTheFrameRate) {
  dg::Screen::refreshRate = 60;
  auto* text =
      dg::RectTransform::create(scene, "fpsText", nullptr)->gameObject().addComponent<dg::Text>();
  auto* fps = make("FPS")->addComponent<FPSDisplay>();
  fps->fpsText = text;
  start();
  step();
  int shown = 0, max = 0;
  // Both numbers must parse before they are compared; otherwise shown and max would keep the
  // values they had before the call.
  ASSERT_EQ(std::sscanf(text->text().c_str(), "FPS: %d / Max: %d", &shown, &max), 2);
  EXPECT_NEAR(shown, 600, 1);  // a tenth of the way from 0: ten times the real rate
  EXPECT_EQ(max, 60);
  // Each frame keeps nine tenths of the old smoothed value, so after 300 more frames the starting
  // error has all but vanished.
  step(300);
  ASSERT_EQ(std::sscanf(text->text().c_str(), "FPS: %d / Max: %d", &shown, &max), 2);
  EXPECT_GE(shown, 60);  // rounded up from just under a 60th of a second
  EXPECT_LE(shown, 61);
}

TEST_F(HudFixture, SwitchCamTogglesAndNeedsBothCameras) {
  dg::GameObject* a = make("Cam1");
  dg::GameObject* b = make("Cam2");
  b->setActive(false);
  auto* fps = make("FPS")->addComponent<FPSDisplay>();
  fps->cam1 = a;
  fps->cam2 = b;
  start();
  // The first camera is published as mainCam by start() alone, before any frame has run.
  EXPECT_EQ(FPSDisplay::mainCam.get(), &a->transform());
  fps->switchCam();
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(FPSDisplay::mainCam.get(), &b->transform());
  fps->switchCam();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(FPSDisplay::mainCam.get(), &a->transform());

  // Created only now, so it counts nothing from the two working switches. With one camera missing,
  // switchCam must leave the active one on and log a single warning or error.
  hudtest::LogCapture log;
  fps->cam2 = nullptr;
  fps->switchCam();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(HudFixture, LabelKeepsItsOffsetAndAimsFromTheCamera) {
  dg::GameObject* cam = make("Cam", {0, 0, 10});
  make("FPS")->addComponent<FPSDisplay>()->cam1 = cam;
  dg::Transform* car = &make("Car", {0, 0, 0})->transform();
  dg::GameObject* labelGo = make("Label", {0, 2, 0});
  auto* label = labelGo->addComponent<WorldCanvasFollower>();
  label->track = car;
  start();
  step();
  // fark is the car's position minus the label's, (0, 0, 0) - (0, 2, 0). It has to be taken before
  // the car moves; the label then sits at car - fark, here (5, 0, -3) - (0, -2, 0) = (5, 2, -3).
  EXPECT_NEAR(glm::distance(label->fark, dg::Vec3(0, -2, 0)), 0.0f, 1e-5f);
  EXPECT_EQ(label->cam.get(), &cam->transform());
  car->setPosition({5, 0, -3});
  step();
  EXPECT_NEAR(glm::distance(labelGo->transform().position(), dg::Vec3(5, 2, -3)), 0.0f, 1e-4f);
  // Aimed at (camera - label) taken as a point: (-5, -2, 13), seen from (5, 2, -3).
  const dg::Vec3 want = glm::normalize(dg::Vec3(-10, -4, 16));
  EXPECT_NEAR(glm::distance(labelGo->transform().forward(), want), 0.0f, 1e-4f);
}

TEST_F(HudFixture, LabelWithoutACameraFollowsUnturned) {
  // mainCam is static and could still name a camera from elsewhere, so it is cleared before the
  // label starts and looks for one.
  FPSDisplay::mainCam.reset();
  dg::Transform* car = &make("Car", {0, 0, 0})->transform();
  dg::GameObject* labelGo = make("Label", {1, 1, 0});
  auto* label = labelGo->addComponent<WorldCanvasFollower>();
  label->track = car;
  start();
  step();
  car->setPosition({5, 0, -3});
  step();
  EXPECT_EQ(label->cam.get(), nullptr);
  EXPECT_NEAR(glm::distance(labelGo->transform().position(), dg::Vec3(6, 1, -3)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(labelGo->transform().forward(), dg::Vec3(0, 0, 1)), 0.0f, 1e-5f);
  // The followed object going away leaves the label where it was.
  dg::GameObject::destroy(&car->gameObject());
  step(2);
  EXPECT_NEAR(glm::distance(labelGo->transform().position(), dg::Vec3(6, 1, -3)), 0.0f, 1e-4f);
}

// Bot name labels on the screen: cars side by side get stacked labels, a label that would cover
// a driving control is hidden, and so is one whose car is behind the camera or far away.
TEST_F(HudFixture, BotLabelsStayClearOfControlsAndOfEachOther) {
  struct ScreenSize {
    // These initialisers run before the constructor body, so they hold the old screen size when it
    // is overwritten. The destructor puts it back even if an ASSERT leaves the test early.
    int w = dg::Screen::width, h = dg::Screen::height;
    ScreenSize() { dg::Screen::width = 1920, dg::Screen::height = 1080; }
    ~ScreenSize() { dg::Screen::width = w, dg::Screen::height = h; }
  } screen;
  make("Camera", {0, 0, 0})->addComponent<dg::Camera>();
  dg::Canvas* canvas = dg::Canvas::create(scene, "Canvas");
  // A pedal in the bottom right quarter of the screen.
  auto* pedal = dg::RectTransform::create(scene, "GasPedal", &canvas->transform(),
                                          dg::RectDesc::at({1, 0}, {-60, 60}, {230, 330}));
  pedal->gameObject().addComponent<dg::Image>();
  struct Case {
    const char* what;
    dg::Vec3 car;
    bool shown;
  } cases[] = {
      {"ahead, centre", {0, 0, 20}, true},        {"beside the first", {0.3f, 0, 20}, true},
      {"on the pedal", {9.4f, -4.6f, 12}, false}, {"behind the camera", {0, 0, -20}, false},
      {"too far away", {0, 0, 200}, false},
  };
  std::vector<dg::RectTransform*> labels;
  std::vector<WorldCanvasFollower*> followers;
  for (const Case& c : cases) {
    dg::GameObject* car = make(c.what, c.car);
    auto* rt = dg::RectTransform::create(scene, "BotLabel", &canvas->transform(), [] {
      dg::RectDesc d = dg::RectDesc::at({0, 0}, {0, 0}, {200, 40});
      // The pivot is at the bottom centre, so the label stands above the point it is placed at.
      d.pivot = {0.5f, 0.0f};
      return d;
    }());
    rt->gameObject().addComponent<dg::Text>("BOT");
    // The follower sits on its own anchor object, so hiding the label does not switch off the
    // object that has to show it again. Anchor and car share a position, which makes the offset
    // zero.
    auto* f = make("Anchor", c.car)->addComponent<WorldCanvasFollower>();
    f->track = &car->transform();
    f->screenLabel = rt;
    f->keepClearOf.emplace_back(pedal);
    labels.push_back(rt);
    followers.push_back(f);
  }
  start();
  step(2);
  for (size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(labels[i]->gameObject().activeSelf(), cases[i].shown) << cases[i].what;
  const dg::UiRect a = labels[0]->screenRect(), b = labels[1]->screenRect();
  // Only vertical extents are compared, because the labels must be stacked rather than merely
  // moved sideways. Edges that just touch count as apart.
  EXPECT_TRUE(a.y + a.height <= b.y || b.y + b.height <= a.y) << "the two labels overlap";
  // Free to cover the pedal, the third label would sit on it.
  followers[2]->keepClearOf.clear();
  step();
  // Showing again after one step proves that the pedal was what hid this label, not its distance
  // or a place off the screen. The overlap check below confirms that it really lands on the pedal.
  ASSERT_TRUE(labels[2]->gameObject().activeSelf());
  const dg::UiRect l = labels[2]->screenRect(), p = pedal->screenRect();
  EXPECT_TRUE(l.x < p.x + p.width && p.x < l.x + l.width && l.y < p.y + p.height &&
              p.y < l.y + l.height);
}

}  // namespace
