#pragma once
// A set of sounds that plays one of them at random. The menu's click reaches it through this
// interface; RandomSfx (src/audio, a folder above flow) implements it.
namespace engine {
class GameObject;
}

namespace game {

class SoundSet {
 public:
  virtual ~SoundSet() = default;
  // Plays a random clip of the set at a random pitch.
  virtual void Randomize() = 0;

  // The first live component implementing SoundSet on `go`, or null.
  static SoundSet* On(engine::GameObject* go);
};

}  // namespace game
