#pragma once
// A set of sound variants on one audio source: plays one of them, picked at
// random, at a random pitch, when created (unless told not to) and on every
// Randomize(). The menu's click reaches it as a SoundSet.
#include <memory>
#include <vector>

#include "flow/sound_set.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

class RandomSfx : public engine::Component, public SoundSet {
 public:
  // Level data
  std::vector<std::shared_ptr<engine::AudioClip>> sounds;
  float minPitch = 1.2f;  // the pitch is drawn between the two bounds, in either order
  float maxPitch = 0.8f;
  bool dontPlayOnAwake = false;

  void Awake() override;
  // Plays a variant drawn uniformly from `sounds` at a pitch drawn between the bounds.
  void Randomize() override;

  engine::AudioSource* source() const { return s_.get(); }

 private:
  engine::Ref<engine::AudioSource> s_;
};

}  // namespace game
