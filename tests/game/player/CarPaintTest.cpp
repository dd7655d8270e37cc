// Car paint: the stored variant by car index, a random paint, authored paint kept, wheel spin.
#include <set>

#include "Assets/CarInfo.h"
#include "Assets/StoreKeys.h"
#include "PlayerFixture.h"
#include "content/player/Cars.h"
#include "engine/anim/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace dgtest {
namespace {

using CarPaint = PlayerWorld;

// Each row starts a new world, stores a variant or none, builds the car and compares its first
// material with the content tables. Stored 9 for car 0 has no entry, so entry 0 is expected.
TEST_F(CarPaint, PlayersCarIsPaintedInTheStoredVariant) {
  struct Row {
    int car;
    int stored;  // -1: nothing stored
    int variant;
  } rows[] = {
      {0, 3, 3}, {2, 0, 0},  {3, -1, 0},  // colour cars
      {1, 3, 3}, {1, -1, 0},              // car 1 by texture
      {0, 9, 0},                          // no such variant: the first, with a log line
  };
  for (const Row& r : rows) {
    // The row {1, -1, 0} follows one that stored 3 yet expects variant 0, so it relies on no
    // stored value surviving from the row before.
    freshWorld();
    if (r.stored >= 0) dg::Prefs::set(StoreKeys::SelectedVariant, r.stored);
    dg::Transform* model =
        content::buildCarModel(scene(), r.car, nullptr, &PlayerSO::asset(), false, true);
    scene().activate();
    auto* info = model->gameObject().getComponent<CarInfo>();
    dg::Material* m = info->renderer->material(0);
    if (r.car == 1)
      EXPECT_EQ(m->getTexture("_MainTex"), content::carTextures()[static_cast<size_t>(r.variant)])
          << r.car;
    else
      EXPECT_EQ(m->getColor("_Color"), content::carColors(r.car)[static_cast<size_t>(r.variant)])
          << r.car << " " << r.stored;
    EXPECT_EQ(PlayerSO::asset().rearLeftTransform.get(), info->rearLeft.get());
  }
}

TEST_F(CarPaint, RandomCarsPickAmongTheFiveAndUnknownCarsKeepTheirPaint) {
  dg::Transform* model = content::buildCarModel(scene(), 2, nullptr, nullptr, true, true);
  dg::Transform* odd = content::buildCarModel(scene(), 0, nullptr, nullptr, false, false);
  // The code is changed before the object is first turned on below, because turning a car on is
  // what picks its paint.
  odd->gameObject().getComponent<CarInfo>()->carCode = 7;
  scene().activate();
  auto* info = model->gameObject().getComponent<CarInfo>();
  const auto& colours = content::carColors(2);
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    // Turning the car off and on makes it pick again, giving 60 picks from one model.
    model->gameObject().setActive(false);
    model->gameObject().setActive(true);
    const dg::Color c = info->renderer->material(0)->getColor("_Color");
    int found = -1;
    for (size_t v = 0; v < colours.size(); ++v)
      if (colours[v] == c) found = static_cast<int>(v);
    ASSERT_GE(found, 0);
    seen.insert(found);
  }
  // With five equally likely colours, 60 picks showing only two or fewer is practically
  // impossible, so this doesn't fail by chance.
  EXPECT_GT(seen.size(), 2u);

  odd->gameObject().setActive(true);
  auto* oddInfo = odd->gameObject().getComponent<CarInfo>();
  EXPECT_EQ(oddInfo->renderer->sharedMaterial()->getColor("_Color"), dg::Color{});
  EXPECT_EQ(oddInfo->material, nullptr);
}

TEST_F(CarPaint, WheelsSpinWithTheShareOfTopSpeed) {
  PlayerSO& rec = PlayerSO::asset();
  dg::Transform* model = content::buildCarModel(scene(), 3, nullptr, &rec, false, true);
  scene().activate();
  rec.maxSpeed = 60.0f;
  rec.speed = 30.0f;
  auto* info = model->gameObject().getComponent<CarInfo>();
  // Update is called directly, without running a frame, so the record still holds 30 of 60 and the
  // share is 0.5.
  info->Update();
  // Without this check an empty list would let both loops pass without testing anything.
  ASSERT_EQ(info->wheelAnimators.size(), 4u);
  for (auto& a : info->wheelAnimators) EXPECT_FLOAT_EQ(a->getFloat("Speed"), 0.5f);
  rec.maxSpeed = 0.0f;  // no record values yet: no spin rather than a division by zero
  // The animators still hold 0.5 here, so reading 0 proves the value was written again and not
  // skipped.
  info->Update();
  for (auto& a : info->wheelAnimators) EXPECT_FLOAT_EQ(a->getFloat("Speed"), 0.0f);
}

}  // namespace
}  // namespace dgtest
