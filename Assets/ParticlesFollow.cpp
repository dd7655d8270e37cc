/*
 * Update copies the target's x and z, while y stays at the height Start recorded.
 */
#include "Assets/ParticlesFollow.h"

#include "engine/core/Transform.h"

void ParticlesFollow::Start() {
  firstPos = transform().position();
}

void ParticlesFollow::Update() {
  if (const dg::Transform* t = TakipEdilecek.get()) {
    const dg::Vec3 p = t->position();
    transform().setPosition({p.x, firstPos.y, p.z});
  }
}
