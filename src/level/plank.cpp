#include "level/plank.h"

#include <vector>

#include "platform/core/layers.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game {

void Plank::OnTriggerEnter(engine::Collider* other) {
  if (!other || gameObject()->IsDestroyPending()) return;  // broken already: gone at the end of the frame
  if (other->gameObject()->layer() != engine::LayerMask::NameToLayer("Sword")) return;
  // The diagnostic line of a sword breaking a plank: tests and tools watching the log read it as
  // the sign of a break, so its text stays as it is.
  engine::Log::Info("yep");
  Break();
}

void Plank::Break() {
  engine::Transform* self = transform();
  // Every active descendant, in hierarchy order, gathered before any of them is detached.
  std::vector<engine::Transform*> pieces;
  self->Traverse(pieces, false);
  const engine::Vector3 right = self->right(), forward = self->forward(), up = self->up();
  const int groundOnly = engine::LayerMask::NameToLayer("GroundOnly");
  for (engine::Transform* piece : pieces) {
    // The traversal can list the plank itself, which must stay put until it is destroyed below.
    if (piece == self) continue;
    auto* rb = piece->gameObject()->AddComponent<engine::Rigidbody>();
    rb->interpolation = engine::RigidbodyInterpolation::Interpolate;
    const float a = static_cast<float>(engine::Random::Range(50, 750));
    const float b = static_cast<float>(engine::Random::Range(50, 300));
    const float c = static_cast<float>(engine::Random::Range(50, 400));
    // The kick goes along the plank's own axes: right, backward and up, with a fresh strength per
    // piece.
    rb->AddForce(right * b - forward * a + up * c, engine::ForceMode::Force);
    // Pieces leave the hierarchy so that destroying the plank's object does not take them along.
    piece->SetParent(nullptr, true);
    piece->gameObject()->SetLayer(groundOnly);
  }
  if (plankBreak) engine::Instantiate(plankBreak, self->position(), plankBreak->rootRotation());
  engine::Destroy(gameObject());
}

SB_REGISTER_COMPONENT(Plank, engine::Component) {
  SB_FIELD(plankBreak);
  SB_METHOD(Break);
}

}  // namespace game
