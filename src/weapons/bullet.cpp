#include "weapons/bullet.h"

#include "platform/core/layers.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collision.h"
#include "flow/player_death.h"

namespace game {

namespace {

// The rotation a template's root is stored with (identity when it names none).
engine::Quaternion TemplateRotation(const engine::Template& t) {
  const engine::Json& j = t.json();
  if (j.contains("transform") && j["transform"].contains("rotation")) {
    const engine::Json& r = j["transform"]["rotation"];
    if (r.is_array() && r.size() == 3 && r[0].is_number() && r[1].is_number() && r[2].is_number())
      return engine::Euler(r[0].get<float>(), r[1].get<float>(), r[2].get<float>());
  }
  return engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void Bullet::Awake() { Invoke("DestroySelf", 2.0f); }

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  // Only the first contact counts: a bullet touching two things in one step decides on one.
  if (gameObject()->IsDestroyPending() || !collision.gameObject) return;
  engine::GameObject* other = collision.gameObject;
  const int layer = other->layer();
  if (layer == engine::LayerMask::NameToLayer("Enemy")) {
    // The whole enemy goes at once, past its health: the root of the touched part's hierarchy.
    engine::Destroy(other->transform()->root()->gameObject());
    if (enemyKillFx) engine::Instantiate(enemyKillFx, other->transform()->position(), TemplateRotation(*enemyKillFx));
  } else if (layer == engine::LayerMask::NameToLayer("Player")) {
    EndRunByPlayerDeath();
  }
  DestroySelf();
}

void Bullet::DestroySelf() { engine::Destroy(gameObject()); }

SB_REGISTER_COMPONENT(Bullet, engine::Component) {
  t.Field("enemyKillFx", &Bullet::enemyKillFx);
  t.Method("DestroySelf", &Bullet::DestroySelf);
}

}  // namespace game
