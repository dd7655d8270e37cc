// Every screen at every landscape phone shape, built by the real scenes headless at 1/60 s
// frames: no control covers another or a text, controls and texts keep the safe margin from the
// screen's edges, no text runs out of its box, and no picture is stretched.
//
// To check a new screen, add a row to kScreens: the scene it lives in and the steps that bring
// it up. New widgets on an existing screen are checked without any change here.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Assets/GhostSplit.h"
#include "Assets/Market.h"
#include "Assets/MenuController.h"
#include "Assets/SettingsManager.h"
#include "Assets/StoreKeys.h"
#include "GameContext.h"
#include "content/garage/RaceModeToggle.h"
#include "content/player/FirstRaceHints.h"
#include "content/ui/UiKit.h"
#include "engine/ads/AdOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInspect.h"

namespace {

namespace fs = std::filesystem;

struct Shape {
  const char* name;
  int width, height;
};
const Shape kShapes[] = {{"16x9", 1920, 1080},
                         {"19.5x9", 2532, 1170},
                         {"20x9", 2400, 1080},
                         {"3x2", 2160, 1440},
                         {"4x3", 2048, 1536}};

class ScreenRun;
struct ScreenCase {
  const char* name;
  int scene;
  std::function<void(ScreenRun&)> reach;
};

// One engine at one shape, driven to one screen.
class ScreenRun {
 public:
  ScreenRun(const Shape& shape, int scene) : game(gametest::testFolderName("layout")) {
    dg::EngineOptions o = game.sceneOptions(scene);
    o.seed = 3;
    o.width = shape.width;
    o.height = shape.height;
    ok = game.start(o);
    // The widest numbers the store holds: every box must fit them.
    dg::Prefs::set(StoreKeys::Money, INT_MAX);
  }
  ~ScreenRun() {
    overlay.close();
    game.stop();
    if (holder) sqlite3_close(holder);
    dg::Prefs::setBusyTimeout(2000);
  }
  // Another program takes the store in EXCLUSIVE locking mode, and the garage starts again on
  // a store it cannot read.
  void storeTakenAway() {
    const std::string store = game.prefsPath().string();
    dg::Prefs::close();
    ASSERT_EQ(sqlite3_open(store.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    dg::Prefs::setBusyTimeout(0);
    ASSERT_EQ(dg::Prefs::open(store), dg::PrefsOpenResult::Unavailable);
    dg::SceneManager::loadSceneNow(1);
  }
  void frames(int n) { game.frame(n); }
  // A key pressed for one frame, fed in where the frame reads its input.
  void key(const char* name) { game.key(name); }
  template <class T>
  T* first() {
    return game.first<T>(true);
  }
  // Writes the widest text a number label can get into every label named `name`.
  /// Clicks the button on the object `name` `times` times (the quality cell's longest label
  /// is two clicks away).
  void click(const char* name, int times) {
    for (const dg::UiWidget& w : dg::inspectUi())
      if (w.object->name() == name)
        if (auto* b = w.object->getComponent<dg::Button>())
          for (int i = 0; i < times; ++i) b->onClick();
  }
  void widest(const char* name, const char* text) {
    for (const dg::UiWidget& w : dg::inspectUi())
      if (w.object->name() == name)
        if (auto* t = w.object->getComponent<dg::Text>()) t->setText(text);
  }
  gametest::GameContext game;
  sqlite3* holder = nullptr;
  dg::AdOverlay overlay;
  bool ok = false;
};

void garageItem(ScreenRun& r, int item) {
  r.frames(90);
  MenuController* m = r.first<MenuController>();
  while (m->menuItem > item) m->ChangeMenuItem(false);
  while (m->menuItem < item) m->ChangeMenuItem(true);
  r.frames(100);
}

void raceStarted(ScreenRun& r) {
  r.frames(60 * 12);
  r.widest("PointText", "2147483647");
}

// The settings card opened through the button panel, its widest QUALITY label showing.
void settingsCard(ScreenRun& r) {
  auto* s = r.first<SettingsManager>();
  s->ButtonPanelToggle();
  r.frames(40);
  s->StopGame();
  r.frames(2);
  r.click("QualitySwitch", 2);  // "QUALITY  MEDIUM"
  r.frames(3);
}

// A time trial on track 2 (the stored choice read when the track is built), 12 s in: the
// no-ghost line is up in the split box.
void timeTrialStarted(ScreenRun& r) {
  dg::Prefs::set(StoreKeys::RaceMode, 1);
  dg::SceneManager::loadSceneNow(2);
  raceStarted(r);
}

const ScreenCase kScreens[] = {
    {"loading", 0, [](ScreenRun& r) { r.frames(5); }},
    {"garage-car", 1, [](ScreenRun& r) { garageItem(r, 2); }},
    {"garage-car-locked", 1,
     [](ScreenRun& r) {
       garageItem(r, 2);
       r.first<MenuController>()->ChangeSelectedCar(true);
       r.frames(30);
     }},
    {"garage-track", 1, [](ScreenRun& r) { garageItem(r, 1); }},
    {"garage-market", 1,
     [](ScreenRun& r) {
       garageItem(r, 0);
       // The longest description and the highest price.
       Market::instance->OpenBuyScreen(2);
       r.widest("PriceText", "2147483647");
       r.frames(2);
     }},
    {"garage-door", 1, [](ScreenRun& r) { garageItem(r, 3); }},
    {"garage-progress-not-loaded", 1,
     [](ScreenRun& r) {
       r.frames(30);
       r.storeTakenAway();
       garageItem(r, 2);
       bool shown = false;
       for (const dg::UiWidget& w : dg::inspectUi())
         shown = shown || (w.object->name() == "RetryButton" && w.visible);
       EXPECT_TRUE(shown) << "the garage says progress cannot be loaded";
     }},
    {"settings", 1,
     [](ScreenRun& r) {
       r.frames(90);
       settingsCard(r);
     }},
    {"ad", 1,
     [](ScreenRun& r) {
       r.frames(30);
       r.overlay.open(true, [] {});
       r.overlay.setSecondsLeft(0.0f, true);  // the longest line it shows
       r.frames(2);
     }},
    {"race-hud", 2, raceStarted},
    // A first race's hint banner holding its longest hint (the gas hint is up, the car still).
    {"race-hint", 2,
     [](ScreenRun& r) {
       raceStarted(r);
       using Hints = content::FirstRaceHints;
       std::string longest;
       for (int h = 0; h < Hints::Count; ++h)
         if (std::strlen(Hints::text(Hints::Hint(h))) > longest.size())
           longest = Hints::text(Hints::Hint(h));
       r.widest("HintText", longest.c_str());
       r.frames(2);
     }},
    {"race-hud-night", 5, raceStarted},
    {"race-hud-day-track", 4, raceStarted},
    {"garage-strip-scrolled", 1,
     [](ScreenRun& r) {
       r.frames(30);
       // The last track chosen: the strip shows the far end with its frame and tab.
       if (auto* menu = r.game.first<MenuController>()) menu->SelectMap(4);
       r.frames(60);
     }},
    {"garage-time-trial", 1,
     [](ScreenRun& r) {
       garageItem(r, 2);
       r.first<content::RaceModeToggle>()->Choose(true);
       r.frames(2);
     }},
    {"time-trial-hud", 2, timeTrialStarted},
    // The split box holding a split of over a minute, at the split's size.
    {"time-trial-split", 2,
     [](ScreenRun& r) {
       timeTrialStarted(r);
       for (const dg::UiWidget& w : dg::inspectUi())
         if (w.object->name() == "GhostSplitText")
           if (auto* t = w.object->getComponent<dg::Text>()) {
             t->setFontSize(r.first<GhostSplit>()->splitSize);
             t->setText("+1:05.43");
           }
       r.frames(2);
     }},
    {"time-trial-result", 2,
     [](ScreenRun& r) {
       timeTrialStarted(r);
       r.key("H");
       r.frames(60 * 6);
       r.widest("PrizeMoneyText", "2147483647");
       r.widest("TrialPointsText", "2,147,483,647");
       r.widest("TrialBestText", "59:59.99");
       r.frames(2);
     }},
    {"pause", 2,
     [](ScreenRun& r) {
       raceStarted(r);
       settingsCard(r);
     }},
    {"result", 2,
     [](ScreenRun& r) {
       raceStarted(r);
       r.key("H");
       r.frames(60 * 6);
       r.widest("PrizeMoneyText", "2147483647");
       r.frames(2);
     }},
};

std::string str(const dg::UiRect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "[x %.0f..%.0f, y %.0f..%.0f]", r.x, r.x + r.width, r.y,
                r.y + r.height);
  return b;
}

bool inside(const dg::UiRect& inner, const dg::UiRect& outer, float slack = 1.0f) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.width <= outer.x + outer.width + slack &&
         inner.y + inner.height <= outer.y + outer.height + slack;
}

bool overlap(const dg::UiRect& a, const dg::UiRect& b) {
  const float slack = 0.5f;  // rects that only touch do not overlap
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
         a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
}

bool within(const std::string& path, const std::string& ancestor) {
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == '/';
}

// Labels that point at a car in the world follow it anywhere on the screen.
bool followsTheWorld(const dg::UiWidget& w) {
  return w.object->name() == "BotLabel";
}

// A centred label on a button or a plate (drawn by the label's own object or its parent) keeps
// some room from the plate's sides: letters that run edge to edge read as squeezed in. Labels
// aligned to a side are placed against that side on purpose.
std::string crowded(const dg::UiWidget& x, const std::vector<dg::UiWidget>& all,
                    const Shape& shape) {
  const dg::TextAlign a = x.text->alignment();
  if (a != dg::TextAlign::MiddleCenter && a != dg::TextAlign::UpperCenter &&
      a != dg::TextAlign::LowerCenter)
    return {};
  auto drawn = [](const dg::UiWidget& w) { return w.image && w.image->color.a >= 0.5f; };
  const dg::UiWidget* box = drawn(x) ? &x : nullptr;
  if (!box) {
    const std::string parent = x.path.substr(0, x.path.rfind('/'));
    for (const dg::UiWidget& w : all)
      if (w.path == parent && drawn(w)) box = &w;
  }
  if (!box) return {};
  // A label beside its parent's picture (the prize over its money pile) is not on a plate.
  const dg::Vec2 mid = x.textExtent.center();
  if (!box->rect.contains(mid)) return {};
  // 8 reference px at this shape's scale, at least.
  const float scale = std::sqrt(static_cast<float>(shape.width) / 1920.0f *
                                static_cast<float>(shape.height) / 1080.0f);
  const float need = 8.0f * scale;
  const float left = x.textExtent.x - box->rect.x;
  const float right = box->rect.x + box->rect.width - (x.textExtent.x + x.textExtent.width);
  if (left >= need && right >= need) return {};
  char b[64];
  std::snprintf(b, sizeof b, " (%.0f and %.0f px, %.0f wanted)", left, right, need);
  return "text \"" + x.text->text() + "\" " + str(x.textExtent) + " touches the sides of " +
         box->path + " " + str(box->rect) + b;
}

// Arrow buttons (a "<" or ">" on them) come in kinds, a kind being the buttons of one face
// colour and shape. Where a screen has more than one kind, they must not be told apart by
// colour alone: their shapes differ, and all kinds but one say where they lead (a label beside
// the chevron), so a player knows which arrows change the screen and which browse.
std::vector<std::string> arrowFaults(const std::vector<dg::UiWidget>& all, size_t from) {
  struct Arrow {
    const dg::UiWidget* w;
    bool named = false;
  };
  std::vector<Arrow> arrows;
  for (size_t i = from; i < all.size(); ++i) {
    const dg::UiWidget& x = all[i];
    if (!x.visible || !x.interactive || !x.image || !x.object->getComponent<dg::Button>()) continue;
    bool chevron = false, named = false;
    for (size_t j = i + 1; j < all.size() && within(all[j].path, x.path); ++j)
      if (all[j].text && all[j].visible) {
        const std::string& t = all[j].text->text();
        (t == "<" || t == ">" ? chevron : named) = true;
      }
    if (chevron) arrows.push_back({&x, named});
  }
  auto sameKind = [](const dg::UiWidget& a, const dg::UiWidget& b) {
    const dg::Color ca = a.image->color, cb = b.image->color;
    return std::fabs(ca.r - cb.r) + std::fabs(ca.g - cb.g) + std::fabs(ca.b - cb.b) < 0.1f &&
           std::fabs(a.rect.width - b.rect.width) < 2.0f &&
           std::fabs(a.rect.height - b.rect.height) < 2.0f;
  };
  std::vector<std::vector<const Arrow*>> kinds;
  for (const Arrow& a : arrows) {
    auto k = std::find_if(kinds.begin(), kinds.end(),
                          [&](const auto& kind) { return sameKind(*kind.front()->w, *a.w); });
    if (k == kinds.end())
      kinds.push_back({&a});
    else
      k->push_back(&a);
  }
  std::vector<std::string> faults;
  if (kinds.size() < 2) return faults;
  int unnamed = 0;
  for (const auto& kind : kinds)
    unnamed +=
        std::all_of(kind.begin(), kind.end(), [](const Arrow* a) { return a->named; }) ? 0 : 1;
  if (unnamed > 1)
    faults.push_back(std::to_string(unnamed) + " kinds of arrow buttons say nowhere they lead (" +
                     kinds[0].front()->w->path + ", " + kinds[1].front()->w->path + ")");
  auto aspect = [](const dg::UiWidget& w) { return w.rect.width / std::max(1.0f, w.rect.height); };
  for (size_t i = 0; i < kinds.size(); ++i)
    for (size_t j = i + 1; j < kinds.size(); ++j) {
      const float a = aspect(*kinds[i].front()->w), b = aspect(*kinds[j].front()->w);
      if (std::fabs(a / b - 1.0f) < 0.15f)
        faults.push_back("the arrow buttons " + kinds[i].front()->w->path + " and " +
                         kinds[j].front()->w->path + " differ in colour only");
    }
  return faults;
}

// Everything wrong with what is on the screen now, one line each.
std::vector<std::string> layoutFaults(const Shape& shape) {
  const float w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
  const float m = dg::Canvas::safeMarginPixels(shape.width, shape.height);
  const dg::UiRect safe{m, m, w - 2 * m, h - 2 * m};
  auto fullScreen = [&](const dg::UiWidget& x) {
    return x.rect.width >= w - 1 && x.rect.height >= h - 1;
  };
  std::vector<dg::UiWidget> all = dg::inspectUi();
  // What lies under the topmost screen-filling surface that stops pointers (a panel's dim, the
  // ad's backdrop) is neither seen nor touched: only what is drawn from there on is checked.
  size_t top = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].blocksPointers && fullScreen(all[i])) top = i;
  std::vector<const dg::UiWidget*> controls, texts;
  std::vector<std::string> faults;
  for (size_t i = top; i < all.size(); ++i) {
    const dg::UiWidget& x = all[i];
    if (!x.visible) continue;
    // A surface under the whole screen (the turntable's drag area) is behind every control.
    if (x.interactive && !fullScreen(x)) {
      controls.push_back(&x);
      if (!inside(x.rect, safe))
        faults.push_back(x.path + " " + str(x.rect) + " leaves the safe area " + str(safe));
    }
    if (x.text && x.text->color.a > 0.0f) {
      texts.push_back(&x);
      if (!followsTheWorld(x) && !inside(x.textExtent, safe))
        faults.push_back("text \"" + x.text->text() + "\" of " + x.path + " " + str(x.textExtent) +
                         " leaves the safe area " + str(safe));
      if (x.textBrokeWord || !inside(x.textExtent, x.rect, 2.0f))
        faults.push_back("text \"" + x.text->text() + "\" " + str(x.textExtent) +
                         " overflows its box " + x.path + " " + str(x.rect));
      else if (const std::string c = crowded(x, all, shape); !c.empty())
        faults.push_back(c);
    }
    // Gauge fills stretch by design; every other picture keeps its shape.
    if (const dg::Image* img = x.image;
        img && img->sprite && !img->sliced && !img->preserveAspect &&
        img->fillMethod == dg::FillMethod::None && x.rect.width > 1 && x.rect.height > 1) {
      const dg::Vec2 px = img->sprite.pixelSize();
      const float want = px.x / px.y, got = x.rect.width / x.rect.height;
      if (std::fabs(got / want - 1.0f) > 0.02f)
        faults.push_back("picture " + x.path + " " + str(x.rect) + " is stretched from its " +
                         std::to_string(static_cast<int>(px.x)) + "x" +
                         std::to_string(static_cast<int>(px.y)) + " pixels");
    }
  }
  // A drag surface holds its own buttons (the garage's track strip scrolls under a finger):
  // only controls side by side must keep apart.
  for (size_t i = 0; i < controls.size(); ++i)
    for (size_t j = i + 1; j < controls.size(); ++j)
      if (overlap(controls[i]->rect, controls[j]->rect) &&
          !within(controls[j]->path, controls[i]->path) &&
          !within(controls[i]->path, controls[j]->path))
        faults.push_back(controls[i]->path + " " + str(controls[i]->rect) + " overlaps " +
                         controls[j]->path + " " + str(controls[j]->rect));
  for (const dg::UiWidget* c : controls)
    for (const dg::UiWidget* t : texts)
      if (t != c && !within(t->path, c->path) && overlap(c->rect, t->textExtent))
        faults.push_back(c->path + " " + str(c->rect) + " covers the text \"" + t->text->text() +
                         "\" of " + t->path + " " + str(t->textExtent));
  // A panel or picture drawn later over a text hides it.
  for (size_t i = top; i < all.size(); ++i) {
    const dg::UiWidget& t = all[i];
    if (!t.visible || !t.text || t.text->color.a <= 0.0f) continue;
    // A label on a car in the world goes behind the HUD where the car is behind it on screen.
    if (followsTheWorld(t)) continue;
    for (size_t j = i + 1; j < all.size(); ++j) {
      const dg::UiWidget& c = all[j];
      if (!c.visible || !c.image || c.image->color.a < 0.5f || within(c.path, t.path) ||
          within(t.path, c.path) || !overlap(c.rect, t.textExtent))
        continue;
      faults.push_back(c.path + " " + str(c.rect) + " is drawn over the text \"" + t.text->text() +
                       "\" of " + t.path + " " + str(t.textExtent));
    }
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (overlap(texts[i]->textExtent, texts[j]->textExtent))
        faults.push_back("text \"" + texts[i]->text->text() + "\" of " + texts[i]->path + " " +
                         str(texts[i]->textExtent) + " runs into \"" + texts[j]->text->text() +
                         "\" of " + texts[j]->path + " " + str(texts[j]->textExtent));
  for (std::string& f : arrowFaults(all, top)) faults.push_back(std::move(f));
  return faults;
}

// The settings card is modal, as a player expects of a settings dialog: while it is open a stray
// touch beside it must not start a race or buy an upgrade. So every control of the screen under
// it lies under a screen-filling surface that stops pointers, drawn between that control and the
// card, and no control of the screen under is drawn over the card. (A card clear of every
// control cannot be had: the garage's colours and the race's wheel and pedals sit where any card
// big enough to read lies at some phone shape.)
std::vector<std::string> settingsCardFaults() {
  std::vector<dg::UiWidget> all = dg::inspectUi();
  size_t card = all.size();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].visible && all[i].object->name() == "Card" &&
        all[i].path.find("/SettingsPanel/Card") != std::string::npos)
      card = i;
  if (card == all.size()) return {"the settings card is not open"};
  const dg::UiWidget& c = all[card];
  const std::string cardPath = c.path;
  const std::string panelPath = cardPath.substr(0, cardPath.size() - std::strlen("/Card"));
  const float w = static_cast<float>(dg::Screen::width), h = static_cast<float>(dg::Screen::height);
  std::vector<std::string> faults;
  for (size_t i = 0; i < all.size(); ++i) {
    const dg::UiWidget& x = all[i];
    if (!x.visible || !x.interactive || i == card || within(x.path, panelPath) ||
        x.path == panelPath)
      continue;
    // A surface under the whole screen (the turntable's drag area) is behind the scrim anyway.
    if (x.rect.width >= w - 1 && x.rect.height >= h - 1) continue;
    bool shielded = false;
    for (size_t j = i + 1; j < card && !shielded; ++j)
      shielded = all[j].visible && all[j].blocksPointers && all[j].rect.width >= w - 1 &&
                 all[j].rect.height >= h - 1;
    // The gear and its pause button stay above the dim on purpose: they close the card.
    const bool gear = x.path.find("SettingsButton") != std::string::npos ||
                      x.path.find("ButtonPanel") != std::string::npos;
    if (i < card && !shielded)
      faults.push_back(x.path + " " + str(x.rect) + " still takes touches under the settings card");
    if (i > card && !gear && overlap(x.rect, c.rect))
      faults.push_back(x.path + " " + str(x.rect) + " is drawn over the settings card " +
                       str(c.rect));
  }
  return faults;
}

class ScreenLayout : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ScreenLayout, FitsTheShape) {
  const ScreenCase& screen = kScreens[std::get<0>(GetParam())];
  const Shape& shape = kShapes[std::get<1>(GetParam())];
  ScreenRun run(shape, screen.scene);
  ASSERT_TRUE(run.ok);
  screen.reach(run);
  std::vector<std::string> faults = layoutFaults(shape);
  const std::string name = screen.name;
  if (name == "settings" || name == "pause")
    for (std::string& f : settingsCardFaults()) faults.push_back(std::move(f));
  for (const std::string& f : faults)
    ADD_FAILURE() << "screen " << screen.name << " at " << shape.name << " (" << shape.width << "x"
                  << shape.height << "): " << f;
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  std::string n = std::string(kScreens[std::get<0>(info.param)].name) + "_" +
                  kShapes[std::get<1>(info.param)].name;
  for (char& c : n)
    if (c == '-' || c == '.') c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, ScreenLayout,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScreens))),
                       ::testing::Range(0, static_cast<int>(std::size(kShapes)))),
    caseName);

}  // namespace
