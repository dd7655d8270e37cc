// Text: UTF-8 with the Turkish letters, wrapping, alignment, missing glyphs, the overlay helper.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Texture.h"

using dg::RectDesc;
using dg::Vec2;

namespace {

struct TextTest : uitest::Ui {
  dg::Text* label(const char* text, Vec2 size, float fontSize = 40,
                  dg::TextAlign a = dg::TextAlign::UpperLeft) {
    dg::RectTransform* rt =
        dg::RectTransform::create(scene, "label", root(), RectDesc::at({0.5f, 0.5f}, {0, 0}, size));
    return rt->gameObject().addComponent<dg::Text>(text, fontSize, a);
  }
};

TEST_F(TextTest, TurkishLettersAllHaveGlyphs) {
  const char* s = "Çığ İşçi Öğün Şükür çğıöşü ÇĞİÖŞÜ";
  dg::Text* t = label(s, {1600, 200}, 40);
  t->setWrap(false);
  scene.activate();
  const auto& quads = t->layout(2.0f / 3.0f);
  int letters = 0;
  for (size_t i = 0; i < std::string_view(s).size();)
    letters += dg::decodeUtf8(s, i) != ' ' ? 1 : 0;
  EXPECT_EQ(t->missingGlyphs(), 0);
  EXPECT_EQ(static_cast<int>(quads.size()), letters);
  // glyphs run left to right on one line
  for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);
  dg::UiDrawList list = draw();
  ASSERT_FALSE(list.commands.empty());
  EXPECT_TRUE(list.commands[0].alphaFromRed);
  EXPECT_NE(list.commands[0].texture, nullptr);
  EXPECT_EQ(list.vertices.size(), quads.size() * 4);
}

TEST_F(TextTest, MissingGlyphsAndBrokenUtf8AreCountedNotFatal) {
  struct Case {
    const char* what;
    const char* text;
    int missing;
  } cases[] = {
      {"a CJK letter DejaVu Sans does not have",
       "a\xE4\xB8\xAD"
       "b",
       1},
      {"a lone continuation byte",
       "a\x80"
       "b",
       0},  // becomes U+FFFD, which the font has
      {"a sequence cut short at the end", "ab\xE2\x82", 0},
      {"an overlong encoding", "\xC0\xAF", 0},
  };
  dg::Text* t = label("", {800, 100});
  scene.activate();
  for (const Case& c : cases) {
    t->setText(c.text);
    t->layout(1.0f);
    EXPECT_EQ(t->missingGlyphs(), c.missing) << c.what;
  }
}

TEST_F(TextTest, WrapsInsideTheRectAndAligns) {
  dg::Text* t = label("Yarış bitti! Para kazandın ve garaja dönüyorsun", {300, 600}, 40,
                      dg::TextAlign::UpperRight);
  scene.activate();
  const auto& quads = t->layout(1.0f);
  ASSERT_FALSE(quads.empty());
  float minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const auto& q : quads) {
    minX = std::min(minX, q.min.x);
    maxX = std::max(maxX, q.max.x);
    maxY = std::max(maxY, q.max.y);
  }
  const dg::UiRect r = t->rectTransform()->rect();
  EXPECT_GE(minX, r.x - 2);  // a small overhang of a glyph's side bearing is fine
  EXPECT_LE(maxX, r.x + r.width + 2);
  EXPECT_GT(maxX, r.x + r.width - 20) << "right-aligned lines end at the right edge";
  EXPECT_LE(maxY, r.y + r.height + 1);
  EXPECT_GT(t->preferredSize().y, 3 * 40) << "several lines";

  t->setAlignment(dg::TextAlign::LowerLeft);
  const auto& low = t->layout(1.0f);
  float minY = 1e9f;
  minX = 1e9f;
  for (const auto& q : low) {
    minY = std::min(minY, q.min.y);
    minX = std::min(minX, q.min.x);
  }
  EXPECT_GE(minY, r.y - 15);  // descenders may dip a little under the last line's box
  EXPECT_LT(minX, r.x + 10);

  const size_t wrappedCount = quads.size();
  t->setWrap(false);
  EXPECT_EQ(t->layout(1.0f).size(), wrappedCount);  // same glyphs on one long line
  EXPECT_LT(t->preferredSize().y, 60);
}

TEST_F(TextTest, SharpAtEveryScaleAndCachedUntilSomethingChanges) {
  dg::Text* t = label("Hız", {400, 100}, 48);
  scene.activate();
  const dg::Text::Quad small = t->layout(0.5f)[0];
  const Vec2 smallSize = small.max - small.min;
  const auto& big = t->layout(2.0f);  // baked at 96 px, not stretched from 24
  EXPECT_NE(big[0].uv, small.uv);
  EXPECT_NEAR((big[0].max - big[0].min).y, smallSize.y, 3.0f) << "same size in reference units";
  const auto* first = &t->layout(2.0f)[0];
  EXPECT_EQ(first, &t->layout(2.0f)[0]);
  t->setText("Hız 2");
  EXPECT_EQ(t->layout(2.0f).size(), 4u);
  const float size = t->fontSize();
  EXPECT_THAT(dgtest::failedCheck([&] { t->setFontSize(-5); }), testing::HasSubstr("1..512"));
  EXPECT_EQ(t->fontSize(), size);
}

TEST(FontBakedSize, ExactWhenSmallThenSharedSteps) {
  const std::pair<int, int> cases[] = {{-3, 4},   {4, 4},     {15, 15},   {24, 24},  {25, 28},
                                       {43, 44},  {48, 48},   {49, 56},   {61, 64},  {96, 96},
                                       {97, 112}, {187, 192}, {250, 256}, {999, 256}};
  for (auto [in, want] : cases) EXPECT_EQ(dg::Font::bakedSize(in), want) << in;
}

TEST_F(TextTest, AnimatedSizesShareAFewSizesOnOneSingleChannelPage) {
  dg::Text* t = label("GO!", {400, 200}, 40);
  scene.activate();
  std::vector<const dg::FontAtlas*> sizes;
  std::vector<const dg::Texture*> pages;
  for (int px = 43; px <= 64; ++px) {
    t->layout(static_cast<float>(px) / 40.0f);
    const dg::FontAtlas& a = dg::Font::get()->atlas(dg::Font::bakedSize(px));
    if (std::find(sizes.begin(), sizes.end(), &a) == sizes.end()) sizes.push_back(&a);
    if (std::find(pages.begin(), pages.end(), a.texture()) == pages.end())
      pages.push_back(a.texture());
  }
  EXPECT_EQ(sizes.size(), 4u) << "44, 48, 56 and 64 px";
  // Both faces and every size draw from the same page.
  EXPECT_EQ(dg::Font::get(true)->atlas(20).texture(), dg::Font::get()->atlas(64).texture());
  const dg::Texture* page = dg::Font::get()->atlas(64).texture();
  EXPECT_EQ(page->format(), dg::TextureFormat::R8);
  EXPECT_EQ(page->pixels().size(), static_cast<size_t>(page->width()) * page->height());
  EXPECT_TRUE(std::any_of(page->pixels().begin(), page->pixels().end(), [](uint8_t c) {
    return c > 128;
  })) << "the letters' coverage is in the page";
}

// The coverage a glyph's uvs point at on its atlas's current page.
std::vector<uint8_t> inkOf(const dg::FontAtlas& a, const dg::Glyph& g) {
  const dg::Texture* page = a.texture();
  const int x0 = static_cast<int>(std::lround(g.u0 * page->width()));
  const int y0 = static_cast<int>(std::lround(g.v0 * page->height()));
  const int x1 = static_cast<int>(std::lround(g.u1 * page->width()));
  const int y1 = static_cast<int>(std::lround(g.v1 * page->height()));
  std::vector<uint8_t> ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      ink.push_back(page->pixels()[static_cast<size_t>(y) * page->width() + x]);
  return ink;
}

TEST_F(TextTest, PageGrowsOnDemandAndEarlierGlyphsStillDraw) {
  dg::Font::releaseAll();  // a fresh, small page
  dg::Font* font = dg::Font::get(true);
  ASSERT_NE(font, nullptr);
  // A big size bakes only what it shows, so the page stays at its first size.
  dg::FontAtlas& big = font->atlas(160);
  const dg::Texture* first = big.texture();
  const int startArea = first->width() * first->height();
  EXPECT_LE(startArea, 512 * 256);
  const dg::Glyph three = big.glyph('3');
  const std::vector<uint8_t> threeInk = inkOf(big, three);
  ASSERT_FALSE(threeInk.empty());
  EXPECT_TRUE(std::any_of(threeInk.begin(), threeInk.end(), [](uint8_t c) { return c > 200; }));

  dg::Text* t = label("3", {400, 300}, 160, dg::TextAlign::MiddleCenter);
  t->setBold(true);
  scene.activate();
  const dg::Vec4 uvBefore = t->layout(1.0f)[0].uv;
  const uint32_t gen = big.generation();

  // Letters added later, at sizes of both faces, outgrow the page.
  const char* later = "GO! 0123456789 FINISH";
  for (const char* c = later; *c; ++c) big.glyph(static_cast<uint8_t>(*c));
  for (int px : {112, 128, 144}) dg::Font::get()->atlas(px).glyph('W');
  ASSERT_GT(big.texture()->width() * big.texture()->height(), startArea) << "it grew";
  EXPECT_NE(big.generation(), gen);

  // The earlier glyph moved nowhere on the page: its new uvs show the same coverage, and the
  // cached layout noticed and took them.
  const dg::Glyph moved = big.glyph('3');
  EXPECT_EQ(inkOf(big, moved), threeInk);
  const dg::Vec4 uvAfter = t->layout(1.0f)[0].uv;
  EXPECT_NE(uvAfter, uvBefore);
  EXPECT_FLOAT_EQ(uvAfter.x, moved.u0);
  EXPECT_FLOAT_EQ(uvAfter.y, moved.v0);
  // A glyph baked after the growth has its own coverage on the page too.
  const std::vector<uint8_t> g = inkOf(big, big.glyph('G'));
  EXPECT_TRUE(std::any_of(g.begin(), g.end(), [](uint8_t c) { return c > 200; }));
  dg::UiDrawList list = draw();
  ASSERT_FALSE(list.commands.empty());
  EXPECT_EQ(list.commands.back().texture, big.texture()) << "drawn from the grown page";
}

TEST_F(TextTest, AFullPageStartsOverAndEveryGlyphBakesAgain) {
  dg::Font::releaseAll();
  dg::Font* font = dg::Font::get(true);
  ASSERT_NE(font, nullptr);
  dg::FontAtlas& small = font->atlas(20);
  const std::vector<uint8_t> before = inkOf(small, small.glyph('A'));
  dg::FontAtlas& huge = font->atlas(256);
  // Big letters until the largest page is full and starts over (its generation moves while its
  // size stays).
  bool restarted = false;
  uint32_t c = 0x100;
  for (; c < 0x2000 && !restarted; ++c) {
    const bool largest = huge.texture()->width() == 4096 && huge.texture()->height() == 4096;
    const uint32_t gen = huge.generation();
    huge.glyph(c);
    restarted = largest && huge.generation() != gen;
  }
  ASSERT_TRUE(restarted);
  const dg::Texture* page = huge.texture();
  EXPECT_EQ(page->width(), 4096);
  EXPECT_EQ(page->height(), 4096) << "never past the largest page";
  // The small size lost its glyphs with the old page; asked again, it bakes them anew.
  EXPECT_EQ(inkOf(small, small.glyph('A')), before);
  const std::vector<uint8_t> last = inkOf(huge, huge.glyph(c - 1));
  EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](uint8_t v) { return v > 200; }))
      << "the letter that did not fit is on the new page";
  ++dg::Time::frameCount;
  font->atlas(20);  // drops the pages the growth and the restart replaced
}

TEST_F(TextTest, GrownAtlasPagesAreFreedAfterTheFrame) {
  dg::Font::releaseAll();  // a fresh page, so the letters below outgrow it
  dg::Font* font = dg::Font::get();
  ASSERT_NE(font, nullptr);
  dg::FontAtlas& a = font->atlas(200);
  const size_t before = dg::Object::liveCount();
  // Enough new letters to outgrow the page at least once.
  for (uint32_t c = 0x400; c < 0x500; ++c) a.glyph(c);
  const size_t grown = dg::Object::liveCount();
  EXPECT_GT(grown, before) << "the old page lives on for this frame's draw list";
  ++dg::Time::frameCount;
  font->atlas(200);
  EXPECT_EQ(dg::Object::liveCount(), before) << "the next frame drops it";
}

TEST_F(TextTest, ShadowAndOutlineDrawBehindTheLetters) {
  dg::Text* t = label("Go", {400, 100});
  t->color = {1, 1, 1, 1};
  scene.activate();
  const size_t plain = draw().vertices.size();
  t->effect = dg::TextEffect::Shadow;
  dg::UiDrawList list = draw();
  EXPECT_EQ(list.vertices.size(), plain * 2);
  EXPECT_NE(list.vertices.front().rgba, dg::packRgba(1, 1, 1, 1)) << "the shadow comes first";
  EXPECT_EQ(list.vertices.back().rgba, dg::packRgba(1, 1, 1, 1));
  t->effect = dg::TextEffect::Outline;
  EXPECT_EQ(draw().vertices.size(), plain * 5);
}

TEST_F(TextTest, OverlayTextDrawsAtPixelPositions) {
  dg::UiDrawList list;
  dg::UiSystem::drawOverlayText(list, "FPS 60\nçok", {10, 20}, 16);
  ASSERT_FALSE(list.vertices.empty());
  float minX = 1e9f, minY = 1e9f;
  for (const auto& v : list.vertices) {
    minX = std::min(minX, v.x);
    minY = std::min(minY, v.y);
  }
  EXPECT_GE(minX, 10);
  EXPECT_GE(minY, 20);
  EXPECT_LT(minY, 20 + 16);
  dg::UiSystem::drawOverlayText(list, nullptr, {0, 0}, 16);  // nothing, no crash
}

TEST(FontLoad, BadFilesGiveNoFontAndSayWhy) {
  const std::string dir = testing::TempDir();
  const auto write = [&](const char* name, const std::string& bytes) {
    const std::string path = dir + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  };
  struct Case {
    const char* what;
    std::string path;
    const char* why;  // part of the reason the loader gives
  } cases[] = {
      {"missing", dir + "no-such-font.ttf", "cannot be opened"},
      {"empty", write("empty.ttf", ""), "is not a TrueType font"},
      {"too short to have a header", write("short.ttf", "\x00\x01"), "is not a TrueType font"},
      {"text", write("text.ttf", "this is not a font, only some words in a file"),
       "is not a TrueType font"},
      {"a folder", dir, "is not a TrueType font"},
  };
  for (const Case& c : cases) {
    int errors = 0;
    const int sink = dg::Log::addSink(
        [&](dg::LogLevel l, const char*) { errors += l == dg::LogLevel::Error ? 1 : 0; });
    const dg::Result<std::unique_ptr<dg::Font>> loaded = dg::Font::load(c.path);
    dg::Log::removeSink(sink);
    EXPECT_FALSE(loaded) << c.what;
    EXPECT_NE(loaded.error().find(c.why), std::string::npos) << c.what << ": " << loaded.error();
    EXPECT_NE(loaded.error().find(c.path), std::string::npos) << c.what << ": names the file";
    EXPECT_EQ(errors, 0) << c.what << ": the caller logs what it does instead";
  }
  // The game's own face loads, and its glyphs draw after the file was opened and closed.
  auto loaded = dg::Font::load(dg::Font::searchPath() + "/DejaVuSans.ttf");
  ASSERT_TRUE(loaded) << loaded.error();
  const std::unique_ptr<dg::Font>& font = loaded.value();
  EXPECT_TRUE(font->hasGlyph(0x11F));
  dg::FontAtlas& a = font->atlas(30);
  EXPECT_GT(a.glyph('W').advance, 10.0f);
  EXPECT_NE(a.texture(), dg::Font::get()->atlas(30).texture()) << "a page of its own";
}

TEST_F(TextTest, ABrokenFaceInTheGamesFolderIsOneLineThatSaysWhatIsUsedInstead) {
  const std::string saved = dg::Font::searchPath();
  const std::string dir = testing::TempDir() + "broken-fonts";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/DejaVuSans.ttf") << "this is not a font";
  dg::Font::releaseAll();
  dg::Font::setSearchPath(dir);
  std::vector<std::string> errors;
  const int sink = dg::Log::addSink([&](dg::LogLevel l, const char* text) {
    if (l == dg::LogLevel::Error) errors.emplace_back(text);
  });
  dg::Font* font = dg::Font::get(false);
  dg::Log::removeSink(sink);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("is not a TrueType font"), std::string::npos) << errors[0];
  // The system's copy stands in when there is one; otherwise text is not drawn. Either way the
  // line says which.
  EXPECT_NE(errors[0].find(font ? "instead" : "text will not be drawn"), std::string::npos)
      << errors[0];
  dg::Font::releaseAll();
  dg::Font::setSearchPath(saved);
  std::filesystem::remove_all(dir);
}

TEST_F(TextTest, MissingFontFolderFallsBackOrDrawsNothing) {
  const std::string saved = dg::Font::searchPath();
  dg::Font::releaseAll();
  dg::Font::setSearchPath("/nonexistent");
  // the system copy of DejaVu is the fallback; without either, text is skipped, not a crash
  dg::Text* t = label("abc", {300, 100});
  scene.activate();
  t->layout(1.0f);
  if (dg::Font::get()) {
    EXPECT_EQ(t->layout(1.0f).size(), 3u);
  }
  dg::Font::releaseAll();
  dg::Font::setSearchPath(saved);
  EXPECT_EQ(t->layout(1.0f).size(), 3u);
}

}  // namespace
