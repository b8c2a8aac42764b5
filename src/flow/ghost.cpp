#include "flow/ghost.h"

#include "flow/game_state.h"
#include "flow/ghost_store.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace game {

void Ghost::Awake() {
  Instance = this;
  shown_ = GameState::GhostsOn();
  UpdateFigure();
}

void Ghost::Start() {
  if (hasGhost_) return;  // handed one already
  engine::Scene* scene = engine::World::Get().activeScene();
  if (!scene) return;
  GhostRecording stored;
  std::string why;
  switch (GhostStore::Load(scene->name(), stored, why)) {
    case GhostStore::Result::Loaded:
      Run(std::move(stored));
      break;
    case GhostStore::Result::Ignored:
      engine::Log::Warning("Ghost: " + GhostStore::FileName(scene->name()) + " is ignored: " + why);
      break;
    case GhostStore::Result::Missing:
      break;
  }
}

void Ghost::Run(GhostRecording recording) {
  recording_ = std::move(recording);
  hasGhost_ = !recording_.samples.empty();
  UpdateFigure();
  Pose();
}

void Ghost::SetShown(bool on) {
  shown_ = on;
  UpdateFigure();
  Pose();
}

bool Ghost::visible() const {
  const engine::GameObject* f = figure.get();
  return f && f->activeInHierarchy();
}

void Ghost::UpdateFigure() {
  if (engine::GameObject* f = figure.get()) f->SetActive(hasGhost_ && shown_);
}

// The shown pose of an interpolated body after N steps blends the poses after steps N - 1 and N
// by the step's leftover fraction; sample k is the pose after k steps, so the figure stands at
// N - 1 + alpha, the moment of the run the player's own body shows.
double Ghost::Place() const {
  const double place = static_cast<double>(steps_) - 1.0 + static_cast<double>(engine::World::Get().fixedStepAlpha());
  return place < 0.0 ? 0.0 : place;
}

void Ghost::FixedUpdate() { ++steps_; }

void Ghost::Update() { Pose(); }

void Ghost::Pose() {
  if (!hasGhost_) return;
  const GhostSample s = recording_.At(Place());
  transform()->SetPositionAndRotation(s.position, engine::Euler(0.0f, s.yaw, 0.0f));
  if (engine::Transform* b = body.get()) {
    engine::Vector3 scale = b->localScale();
    scale.y = s.height;
    b->SetLocalScale(scale);
  }
  if (engine::Transform* h = head.get()) {
    // The eyes sit at four fifths of the body's half height, lower while it crouches.
    h->SetLocalPosition(engine::Vector3(0.0f, kEyeHeight * s.height, 0.0f));
    h->SetLocalRotation(engine::Euler(s.pitch, 0.0f, 0.0f));
  }
}

SB_REGISTER_COMPONENT(Ghost, engine::Component) {
  SB_FIELD(figure);
  SB_FIELD(body);
  SB_FIELD(head);
  SB_METHOD(SetShown);
}

}  // namespace game
