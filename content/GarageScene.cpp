/*
 * Builds a garage scene: a car on a slowly turning table behind a menu for choosing track and
 * difficulty and starting the race. The builder first paints the scene pictures, then creates the
 * backdrop, the menu component and the widgets, and hands the menu references to the widgets it
 * has to update. Button listeners call back into the menu, which stores each choice in the
 * preferences and recolours the frames to match. The preferences are thus the lasting state, and
 * the colours only mirror them.
 */
#include "content/GarageScene.h"

#include <array>
#include <cstdio>
#include <string>

#include "Assets/SceneNavigator.h"
#include "content/NavigatorUi.h"
#include "content/ScenePictures.h"
#include "content/SettingsUi.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Ui.h"

namespace content {
namespace {

// Tracks are named by scene build index, here 2 and 3, while the arrays of frames count from 0;
// kFirstTrack converts between the two.
constexpr int kFirstTrack = 2;
constexpr int kTrackCount = 2;
constexpr const char* kDifficultyNames[3] = {"Easy", "Medium", "Hard"};

const dg::Color kPanel{1.0f, 1.0f, 1.0f, 0.86f};
// kIdle and kChosen are the only sign of which button is selected, so they have to stay easy to
// tell apart.
const dg::Color kIdle{0.90f, 0.92f, 0.96f, 1.0f};
const dg::Color kChosen{1.0f, 0.62f, 0.10f, 1.0f};
const dg::Color kInk{0.12f, 0.14f, 0.20f, 1.0f};

// Turns the displayed car slowly, as a showroom turntable does.
class Turntable : public dg::Component {
 public:
  // Scaled by the frame time, so the speed does not depend on the frame rate: at 20 degrees a
  // second a full turn takes 18 seconds.
  float degreesPerSecond = 20.0f;
  void Update() override { transform().rotate(dg::Vec3(0.0f, degreesPerSecond * dg::Time::deltaTime, 0.0f)); }
};

// The menu of the stand-in garage: money, track and difficulty, and the race button.
class GarageMenu : public dg::Component {
 public:
  // These references are filled while the scene is built and have to be in place before Start,
  // which writes the balance and colours the frames. Each use tests for null, so a missing widget
  // is skipped.
  dg::Ref<dg::Text> moneyText;
  std::array<dg::Ref<dg::Image>, kTrackCount> trackFrames;
  std::array<dg::Ref<dg::Image>, 3> difficultyFrames;
  dg::Ref<SceneNavigator> navigator;

  void Start() override {
    // A new player (or one who spent everything) starts again with 1000.
    if (dg::Prefs::getInt("Money", 0) == 0) dg::Prefs::setInt("Money", 1000);
    if (dg::Text* t = moneyText.get()) t->setText(std::to_string(dg::Prefs::getInt("Money", 1000)));

    // The accepted range is 2 to 3. A stored 1 or 4 falls back to track 2, and the ChangeMap call
    // below writes that correction to the preferences.
    int map = dg::Prefs::getInt("RealSelectedMap", 2);
    if (map < kFirstTrack || map >= kFirstTrack + kTrackCount) {
      dg::Log::warning("RealSelectedMap %d is not a track, choosing track %d", map, kFirstTrack);
      map = kFirstTrack;
    }
    // Stored at once so the loading scene knows where the race button leads.
    ChangeMap(map);
    // Only shows the stored difficulty; nothing is written until the player picks one.
    showDifficulty(dg::Prefs::getInt("Zorluk", 0));
  }

  // Resets SelectedMap alone. RealSelectedMap keeps the chosen track, and Start reads that key, so
  // the choice is still there at the next launch.
  void OnApplicationQuit() override { dg::Prefs::setInt("SelectedMap", 1); }

  // Writes both keys together, then recolours every track frame, so that the old choice loses its
  // highlight in the same pass. For map 3 the frame at index 1 matches, since 1 + 2 = 3. The value
  // is not checked here: callers have to pass a track's build index.
  void ChangeMap(int map) {
    dg::Prefs::setInt("RealSelectedMap", map);
    dg::Prefs::setInt("SelectedMap", map);
    for (int i = 0; i < kTrackCount; ++i)
      if (dg::Image* f = trackFrames[static_cast<size_t>(i)].get()) f->color = (i + kFirstTrack == map) ? kChosen : kIdle;
  }

  void PickZorluk(int zorluk) {
    dg::Prefs::setInt("Zorluk", zorluk);
    showDifficulty(zorluk);
  }

  void Race() {
    if (SceneNavigator* nav = navigator.get()) nav->ChangeScene();
  }

 private:
  // An index outside 0 to 2 is shown as Easy, but the stored preference is left as it was.
  void showDifficulty(int zorluk) {
    if (zorluk < 0 || zorluk > 2) {
      dg::Log::warning("Zorluk %d is not a difficulty, showing Easy", zorluk);
      zorluk = 0;
    }
    for (int i = 0; i < 3; ++i)
      if (dg::Image* f = difficultyFrames[static_cast<size_t>(i)].get()) f->color = (i == zorluk) ? kChosen : kIdle;
  }
};

dg::Text* label(dg::Scene& scene, dg::Transform* parent, const char* name, const dg::RectDesc& rect, const std::string& text,
                float size, const dg::Color& color, dg::TextAlign align = dg::TextAlign::MiddleCenter) {
  auto* rt = dg::RectTransform::create(scene, name, parent, rect);
  auto* t = rt->gameObject().addComponent<dg::Text>(text, size, align);
  t->setBold(true);
  t->color = color;
  return t;
}

dg::Image* panel(dg::Scene& scene, dg::Transform* parent, const char* name, const dg::RectDesc& rect, const dg::Color& color,
                 int radius = 28) {
  auto* rt = dg::RectTransform::create(scene, name, parent, rect);
  auto* img = rt->gameObject().addComponent<dg::Image>(dg::Sprite::roundedRect(radius), color);
  // Slicing keeps the rounded corners in shape when the image is stretched to the size of the
  // rectangle.
  img->sliced = true;
  return img;
}

// A rounded button whose image is also its selection frame.
dg::Button* button(dg::Scene& scene, dg::Transform* parent, const char* name, const dg::RectDesc& rect,
                   const std::string& text, float textSize, dg::Image** frameOut, dg::Text** labelOut = nullptr) {
  // Starts in the idle colour. The caller gets the image through frameOut, which must not be null,
  // and recolours it when the selection changes.
  dg::Image* img = panel(scene, parent, name, rect, kIdle, 24);
  auto* b = img->gameObject().addComponent<dg::Button>();
  if (!text.empty()) {
    dg::Text* t = label(scene, &img->transform(), "Label", dg::RectDesc::stretch(), text, textSize, kInk);
    // The label covers the whole button, so it must not catch the touches meant for the button
    // beneath it.
    t->raycastTarget = false;
    // Written only when a label is made; otherwise the caller's pointer keeps the value it had, so
    // initialise it to null.
    if (labelOut) *labelOut = t;
  }
  *frameOut = img;
  return b;
}

void buildBackdrop(dg::Scene& scene) {
  // The render settings are static and not part of the scene object, so they are assigned here
  // along with the scene's own objects.
  dg::RenderSettings::skyTop = dg::Color(0.30f, 0.58f, 0.98f, 1.0f);
  dg::RenderSettings::skyHorizon = dg::Color(0.86f, 0.93f, 1.0f, 1.0f);
  dg::RenderSettings::ambient = dg::Color(0.50f, 0.54f, 0.62f, 1.0f);
  dg::RenderSettings::fog = false;

  auto* cam = scene.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->addComponent<dg::Camera>()->fieldOfView = 40.0f;
  cam->transform().setPosition(dg::Vec3(0.0f, 3.4f, -11.5f));
  // The direction is the target minus the camera position: from (0, 3.4, -11.5) it leads to (0,
  // 0.8, 0), a point at the height of the car's body. Moving the camera means changing this vector
  // too.
  cam->transform().setRotation(dg::math::lookRotation(dg::Vec3(0.0f, -2.6f, 11.5f), dg::Vec3(0.0f, 1.0f, 0.0f)));

  auto* sun = scene.createObject("Sun");
  auto* light = sun->addComponent<dg::Light>(dg::LightType::Directional);
  light->intensity = 1.1f;
  sun->transform().setEulerAngles(dg::Vec3(50.0f, 30.0f, 0.0f));

  auto* ground = scene.createObject("Ground");
  ground->addComponent<dg::MeshRenderer>(dg::MeshBuilder::plane(80.0f, 80.0f),
                                         dg::Material::create(dg::ShaderKind::Lit, dg::Color(0.64f, 0.68f, 0.74f, 1.0f)));

  auto* table = scene.createObject("Turntable");
  table->transform().setPosition(dg::Vec3(0.0f, 0.1f, 0.0f));
  table->addComponent<dg::MeshRenderer>(dg::MeshBuilder::cylinder(3.0f, 0.2f, 40),
                                        dg::Material::create(dg::ShaderKind::Lit, dg::Color(0.25f, 0.27f, 0.32f, 1.0f)));
  table->addComponent<Turntable>();

  // A low-poly stand-in car: body, cabin, windows, lamps and wheels.
  auto* car = scene.createObject("Car", &table->transform());
  // The car is a child of the table, so the Turntable component turns it as well. Its position and
  // the angle of 35 degrees are relative to the table.
  car->transform().setLocalPosition(dg::Vec3(0.0f, 0.1f, 0.0f));
  car->transform().setLocalEulerAngles(dg::Vec3(0.0f, 35.0f, 0.0f));
  // Places a box in the car's own space, where +z is the front. Each call makes its own mesh and
  // material.
  auto part = [&](const char* name, const dg::Vec3& size, const dg::Vec3& at, const dg::Color& c) {
    auto* o = scene.createObject(name, &car->transform());
    o->transform().setLocalPosition(at);
    o->addComponent<dg::MeshRenderer>(dg::MeshBuilder::box(size), dg::Material::create(dg::ShaderKind::Lit, c));
  };
  const dg::Color paint(0.92f, 0.16f, 0.14f, 1.0f);
  part("Body", {1.8f, 0.55f, 4.0f}, {0.0f, 0.6f, 0.0f}, paint);
  part("Cabin", {1.5f, 0.5f, 1.9f}, {0.0f, 1.1f, -0.25f}, paint);
  // A little wider than the cabin, 1.54 against 1.5, so the panes stand 0.02 proud on each side
  // instead of sharing a plane with the paint. Being shorter and lower, they stay hidden at front
  // and back.
  part("Windows", {1.54f, 0.34f, 1.7f}, {0.0f, 1.12f, -0.25f}, dg::Color(0.35f, 0.55f, 0.75f, 1.0f));
  part("Spoiler", {1.7f, 0.08f, 0.35f}, {0.0f, 1.05f, -1.85f}, dg::Color(0.1f, 0.1f, 0.12f, 1.0f));
  // The body is 4 long, so its front face lies at z = 2; centred there, half of the lamp's depth
  // shows.
  part("LampL", {0.35f, 0.14f, 0.05f}, {-0.6f, 0.7f, 2.0f}, dg::Color(1.0f, 0.95f, 0.7f, 1.0f));
  part("LampR", {0.35f, 0.14f, 0.05f}, {0.6f, 0.7f, 2.0f}, dg::Color(1.0f, 0.95f, 0.7f, 1.0f));
  // One mesh and one material serve all four wheels.
  auto tyre = dg::MeshBuilder::cylinder(0.38f, 0.3f, 14);
  auto rubber = dg::Material::create(dg::ShaderKind::Lit, dg::Color(0.08f, 0.08f, 0.09f, 1.0f));
  for (float x : {-0.85f, 0.85f})
    for (float z : {-1.3f, 1.3f}) {
      auto* w = scene.createObject("Wheel", &car->transform());
      w->transform().setLocalPosition(dg::Vec3(x, 0.38f, z));
      // Lays the cylinder on its side: a quarter turn about z points its axis along x, across the
      // car.
      w->transform().setLocalEulerAngles(dg::Vec3(0.0f, 0.0f, 90.0f));
      w->addComponent<dg::MeshRenderer>(tyre, rubber);
    }
}

class GarageScene : public dg::SceneBuilder {
 public:
  // Paints all three pictures ahead of build, which then finds the pixels cached. Progress goes
  // through 1/3 and 2/3 to 1.
  void prepare(std::atomic<float>& progress) override {
    for (int scene = 1; scene <= 3; ++scene) {
      (void)scenePicturePixels(scene);
      progress = static_cast<float>(scene) / 3.0f;
    }
  }

  void build(dg::Scene& scene) override {
    buildBackdrop(scene);

    dg::Canvas* canvas = dg::Canvas::create(scene, "Canvas");
    dg::Transform* root = &canvas->transform();
    // Created before the widgets, because their listeners refer to it and its fields are filled as
    // they appear.
    auto* menu = scene.createObject("GarageMenu")->addComponent<GarageMenu>();

    // Top bar: the name and the money.
    panel(scene, root, "TopBar", dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -30.0f}, {1840.0f, 130.0f}), kPanel);
    label(scene, root, "Title", dg::RectDesc::at({0.0f, 1.0f}, {80.0f, -35.0f}, {700.0f, 120.0f}), "DriftGate Garage", 64.0f,
          kInk, dg::TextAlign::MiddleLeft);
    panel(scene, root, "MoneyPill", dg::RectDesc::at({1.0f, 1.0f}, {-70.0f, -47.0f}, {460.0f, 96.0f}),
          dg::Color(0.16f, 0.62f, 0.32f, 1.0f), 44);
    label(scene, root, "MoneyCaption", dg::RectDesc::at({1.0f, 1.0f}, {-340.0f, -47.0f}, {180.0f, 96.0f}), "Money", 40.0f,
          dg::Color(0.85f, 1.0f, 0.88f, 1.0f));
    // The "0" is a placeholder until the menu's Start puts in the real balance.
    menu->moneyText = label(scene, root, "MoneyText", dg::RectDesc::at({1.0f, 1.0f}, {-90.0f, -47.0f}, {250.0f, 96.0f}), "0",
                            56.0f, dg::Color(1, 1, 1, 1), dg::TextAlign::MiddleRight);

    // Left: the tracks, each with its picture.
    dg::Image* tracks = panel(scene, root, "TrackPanel", dg::RectDesc::at({0.0f, 0.5f}, {50.0f, 20.0f}, {520.0f, 660.0f}), kPanel);
    dg::Transform* tp = &tracks->transform();
    label(scene, tp, "Header", dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -20.0f}, {480.0f, 80.0f}), "TRACK", 48.0f, kInk);
    const std::vector<dg::Sprite> pictures = scenePictures();
    const char* trackNames[kTrackCount] = {"Green Valley", "Sunset Canyon"};
    const char* trackButtons[kTrackCount] = {"Track2Button", "Track3Button"};
    for (int i = 0; i < kTrackCount; ++i) {
      dg::Image* frame = nullptr;
      // The buttons are 250 high and placed 265 apart, which leaves a gap of 15. A third track
      // would need a taller panel.
      dg::Button* b = button(scene, tp, trackButtons[i],
                             dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -120.0f - 265.0f * static_cast<float>(i)}, {460.0f, 250.0f}), "",
                             0.0f, &frame);
      auto* pic = dg::RectTransform::create(scene, "Picture", &frame->transform(),
                                            dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -12.0f}, {436.0f, 170.0f}));
      // Pictures are indexed by build index minus one, so track 2 takes picture 1 and track 3
      // picture 2; picture 0 is the garage.
      auto* picImage = pic->gameObject().addComponent<dg::Image>(pictures[static_cast<size_t>(kFirstTrack - 1 + i)]);
      picImage->raycastTarget = false;
      label(scene, &frame->transform(), "Name", dg::RectDesc::at({0.5f, 0.0f}, {0.0f, 8.0f}, {440.0f, 60.0f}), trackNames[i], 38.0f,
            kInk)
          ->raycastTarget = false;
      // Copied into the listener by value, so each button keeps its own track number after the
      // loop has moved on. The menu is held as a Ref and tested before the call.
      const int map = kFirstTrack + i;
      dg::Ref<GarageMenu> m = menu;
      b->addListener([m, map] { if (m) m->ChangeMap(map); }, true);
      menu->trackFrames[static_cast<size_t>(i)] = frame;
    }

    // Right: the difficulty.
    dg::Image* diff = panel(scene, root, "DifficultyPanel", dg::RectDesc::at({1.0f, 0.5f}, {-50.0f, 150.0f}, {460.0f, 400.0f}), kPanel);
    dg::Transform* dp = &diff->transform();
    label(scene, dp, "Header", dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -20.0f}, {420.0f, 80.0f}), "DIFFICULTY", 48.0f, kInk);
    const char* diffButtons[3] = {"EasyButton", "MediumButton", "HardButton"};
    for (int i = 0; i < 3; ++i) {
      dg::Image* frame = nullptr;
      // Rows are 78 high and 92 apart, at offsets -110, -202 and -294. The loop index is also the
      // stored difficulty, so the order of the names matters.
      dg::Button* b = button(scene, dp, diffButtons[i],
                             dg::RectDesc::at({0.5f, 1.0f}, {0.0f, -110.0f - 92.0f * static_cast<float>(i)}, {380.0f, 78.0f}),
                             kDifficultyNames[i], 42.0f, &frame);
      dg::Ref<GarageMenu> m = menu;
      b->addListener([m, i] { if (m) m->PickZorluk(i); }, true);
      menu->difficultyFrames[static_cast<size_t>(i)] = frame;
    }

    // The way to the race.
    dg::Image* raceFrame = nullptr;
    dg::Text* raceLabel = nullptr;
    dg::Button* race = button(scene, root, "RaceButton", dg::RectDesc::at({1.0f, 0.0f}, {-50.0f, 50.0f}, {460.0f, 200.0f}), "RACE",
                              96.0f, &raceFrame, &raceLabel);
    // This frame is not handed to the menu, so no selection change paints over its colour.
    raceFrame->color = dg::Color(1.0f, 0.45f, 0.08f, 1.0f);
    raceLabel->color = dg::Color(1, 1, 1, 1);
    dg::Ref<GarageMenu> m = menu;
    race->addListener([m] { if (m) m->Race(); }, true);

    // Added after the menu's widgets because its overlay has to lie on top of everything else on
    // this canvas.
    menu->navigator = addSceneNavigator(scene, &canvas->gameObject());
    // The height of 96 and the offset of -47 match the money display, which keeps the settings
    // button in line with it.
    addSettings(scene, {.buttonOffset = {-550.0f, -47.0f}, .buttonSize = 96.0f});
  }
};

}  // namespace

std::unique_ptr<dg::SceneBuilder> makeGarageScene() { return std::make_unique<GarageScene>(); }

}  // namespace content
