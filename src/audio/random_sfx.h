#pragma once
// Plays one clip drawn at random from its list, at a random pitch, on the audio source of its
// object: once when created (unless `dontPlayOnAwake`) and on every Randomize().
#include <memory>
#include <vector>

#include "flow/sound_set.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class AudioClip;
class AudioSource;
}

namespace game {

class RandomSfx : public engine::Component, public SoundSet {
 public:
  std::vector<std::shared_ptr<engine::AudioClip>> sounds;
  float minPitch = 1.2f;  // the pitch is drawn between the two bounds, whichever is larger
  float maxPitch = 0.8f;
  bool dontPlayOnAwake = false;

  void Awake() override;
  // A clip drawn uniformly from `sounds` at a pitch drawn uniformly between the bounds, played
  // from its start. Nothing with an empty list.
  void Randomize() override;

  engine::AudioSource* source() const { return s_.get(); }

 private:
  engine::Ref<engine::AudioSource> s_;
};

}  // namespace game
