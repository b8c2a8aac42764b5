#include "player/health_gauge.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/ui/image.h"
#include "player/player_status.h"

namespace game {

void HealthGauge::Update() {
  PlayerStatus* status = PlayerStatus::Instance.get();
  const float dt = engine::Time::unscaledDeltaTime;  // reads the same in slow motion
  const int maxHp = status ? std::max(status->maxHp, 1) : 1;
  const int hp = status ? std::clamp(status->hp, 0, maxHp) : maxHp;
  if (lastHp_ >= 0 && hp < lastHp_) flash_ = kFlashTime;
  lastHp_ = hp;
  flash_ = std::max(0.0f, flash_ - dt);

  const bool wanted = hp < maxHp && hp > 0;
  const float step = dt / kFadeTime;
  // A blow shows it at once; it leaves slowly.
  shown_ = wanted ? (flash_ > 0.0f ? 1.0f : std::min(1.0f, shown_ + step)) : std::max(0.0f, shown_ - step);

  const float frac = static_cast<float>(hp) / static_cast<float>(maxHp);
  const float f = flash_ / kFlashTime;  // 1 at the blow, 0 after the flash
  // Gold when healthy, red below half; the flash lifts it toward white.
  const float low = std::clamp((0.6f - frac) / 0.4f, 0.0f, 1.0f);
  engine::Vector4 colour(1.0f, 0.82f - 0.62f * low, 0.3f - 0.15f * low, 1.0f);
  colour = colour + (engine::Vector4(1.0f, 1.0f, 1.0f, 1.0f) - colour) * f;
  if (engine::Image* i = fill.get()) {
    i->type = engine::Image::Type::Filled;  // from the left
    i->SetFillAmount(frac);
    i->color = engine::Vector4(colour.x, colour.y, colour.z, shown_);
  }
  if (engine::Image* b = back.get()) {
    b->color.w = 0.7f * shown_;
    b->outlineColor.w = (0.6f + 0.4f * f) * shown_;
  }
}

SB_REGISTER_COMPONENT(HealthGauge, engine::Component) {
  SB_FIELD(back);
  SB_FIELD(fill);
}

}  // namespace game
