/*
 * Checks the named properties of a Material with their defaults, and how MeshRenderers share one
 * material until a renderer asks for its own copy. sharedMaterial() returns what the renderer
 * holds at the moment, while material(i) first swaps in a private instance if there is none yet.
 * The last test follows the list of renderers to draw as objects and components are switched on
 * and off.
 */
#include <gtest/gtest.h>

#include "FrameStepper.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

using namespace dg;

namespace {

TEST(Material, PropertiesReadBackAndKnownNamesHaveDefaults) {
  Material m(ShaderKind::Lit);
  // Known names exist from the start with the values the shaders assume.
  EXPECT_TRUE(m.hasProperty("_Color"));
  EXPECT_TRUE(m.hasProperty("_MainTex"));
  EXPECT_TRUE(m.hasProperty("_EmissionMap"));
  EXPECT_EQ(m.getColor("_Color"), (Color{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(m.getFloat("_Alpha"), 1.0f);
  EXPECT_FLOAT_EQ(m.getFloat("_Emission"), 1.0f);
  EXPECT_FALSE(m.hasProperty("_Speed")) << "only full-screen materials carry the pass properties";
  EXPECT_FALSE(m.hasProperty("_Nothing"));
  // An unknown name reads as zero rather than as an error, so hasProperty is the way to tell a
  // missing value from a stored 0.
  EXPECT_FLOAT_EQ(m.getFloat("_Nothing"), 0.0f);

  // "_Emission" is both a colour and a float multiplier (brake lights set the float to 15).
  m.setColor("_Emission", Color{1, 0, 0, 1});
  m.setFloat("_Emission", 15.0f);
  EXPECT_EQ(m.getColor("_Emission"), (Color{1, 0, 0, 1}));
  EXPECT_FLOAT_EQ(m.getFloat("_Emission"), 15.0f);

  // Taken after the earlier writes, so only the three setters below can account for the increase.
  const uint32_t v = m.version();
  m.setFloat("_Glow", 0.25f);
  m.setVector("_Offset", Vec4(1, 2, 3, 4));
  auto tex = Texture::solid(10, 20, 30);
  m.setTexture("_EmissionMap", tex);
  EXPECT_GT(m.version(), v);
  EXPECT_TRUE(m.hasProperty("_Glow"));
  EXPECT_FLOAT_EQ(m.getFloat("_Glow"), 0.25f);
  EXPECT_EQ(m.getVector("_Offset"), Vec4(1, 2, 3, 4));
  EXPECT_EQ(m.getTexture("_EmissionMap"), tex);
  // A known texture name can exist without a texture: _MainTex passed hasProperty above, yet gives
  // null here.
  EXPECT_EQ(m.getTexture("_MainTex"), nullptr);

  Material pass(ShaderKind::FullScreen);
  EXPECT_FLOAT_EQ(pass.getFloat("_Speed"), 0.0f);
  EXPECT_FLOAT_EQ(pass.getFloat("_Circle"), 6.0f);
}

TEST(Material, TransparencyFollowsKind) {
  const struct {
    ShaderKind kind;
    bool transparent;
  } rows[] = {
      {ShaderKind::Lit, false},        {ShaderKind::Unlit, false},
      {ShaderKind::Transparent, true}, {ShaderKind::TransparentLit, true},
      {ShaderKind::Additive, true},    {ShaderKind::Particle, true},
      {ShaderKind::Line, true},
  };
  for (const auto& r : rows)
    EXPECT_EQ(Material(r.kind).transparent(), r.transparent) << static_cast<int>(r.kind);
}

struct RendererMaterials : testing::Test {
  // Declared before the scene so that it outlives it.
  dgtest::EngineReset reset;
  Scene scene{2, "materials"};
};

TEST_F(RendererMaterials, InstanceIsMadeOnceAndLeavesTheSharedOneAlone) {
  scene.activate();
  auto shared = Material::create(ShaderKind::Lit, Color{0, 0, 1, 1});
  auto mesh = MeshBuilder::box();
  auto* a = scene.createObject("a")->addComponent<MeshRenderer>(mesh, shared);
  auto* b = scene.createObject("b")->addComponent<MeshRenderer>(mesh, shared);

  // The first call makes the copy and puts it in the renderer, which owns it; the raw pointer is
  // only borrowed.
  Material* inst = a->material(0);
  ASSERT_NE(inst, nullptr);
  EXPECT_NE(inst, shared.get());
  EXPECT_EQ(a->material(0), inst) << "the instance is kept, not remade";
  inst->setColor("_Color", Color{1, 0, 0, 1});
  EXPECT_EQ(shared->color(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(b->sharedMaterial()->color(), (Color{0, 0, 1, 1}));
  EXPECT_EQ(a->sharedMaterial().get(), inst) << "after instancing the renderer holds its copy";
  // There is one material slot here, so 1 and -1 are both out of range and give null.
  EXPECT_EQ(a->material(1), nullptr);
  EXPECT_EQ(a->material(-1), nullptr);

  // Editing the shared one reaches every renderer that has not made its own copy.
  shared->setFloat("_Alpha", 0.5f);
  EXPECT_FLOAT_EQ(b->sharedMaterial()->getFloat("_Alpha"), 0.5f);
  // The copy took over _Alpha while it was still 1, and later edits to the shared material no
  // longer reach it.
  EXPECT_FLOAT_EQ(inst->getFloat("_Alpha"), 1.0f);
}

TEST_F(RendererMaterials, HiddenRenderersAreFoundButNotListedForDrawing) {
  auto* root = scene.createObject("car");
  auto* body = scene.createObject("body", &root->transform());
  auto* r = body->addComponent<MeshRenderer>(MeshBuilder::box(), Material::create());
  // Hidden before the scene is activated, so the renderer has not been active at any point when
  // the first check runs.
  body->setActive(false);
  scene.activate();
  std::vector<MeshRenderer*> found;
  // The true asks for inactive objects as well; the hidden body is what it has to find.
  root->getComponentsInChildren<MeshRenderer>(found, true);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], r);
  // Looks the list up anew on each call, so every check sees the state after the latest switch.
  auto listed = [&] {
    const auto& all = MeshRenderer::all();
    return std::find(all.begin(), all.end(), r) != all.end();
  };
  EXPECT_FALSE(listed());
  body->setActive(true);
  EXPECT_TRUE(listed());
  // The object is still active here: a renderer is listed only while both its object and the
  // component itself are on.
  r->setEnabled(false);
  EXPECT_FALSE(listed());
}

}  // namespace
