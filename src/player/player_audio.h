#pragma once
// The body's own sound sources, gathered in one place for level data and
// later audio work: the wind and the movement foley. It takes the body's
// rigid body before its first frame and has no per-frame behaviour.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioSource;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerAudio : public engine::Component {
 public:
  // Level data
  engine::Ref<engine::AudioSource> wind;
  engine::Ref<engine::AudioSource> foley;

  // The body's rigid body (taken before the first frame).
  engine::Ref<engine::Rigidbody> rb;

  void Start() override;
};

}  // namespace game
