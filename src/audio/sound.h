#pragma once
// One entry of the sound table: a named clip with the settings its live audio
// source starts from. Level data writes every field but `source`, which the
// table fills in when it is created.
#include <memory>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/data/field_codec.h"

namespace game {

struct Sound {
  std::string name;  // lookup key, compared exactly
  std::shared_ptr<engine::AudioClip> clip;
  float volume = 1.0f;  // 0 to 2 in the designer's range
  float pitch = 1.0f;   // 0 to 2 in the designer's range
  bool loop = false;
  bool bypass = false;  // the source bypasses listener effects
  engine::Ref<engine::AudioSource> source;  // made by AudioManager
};

}  // namespace game

namespace engine {

// {"name": "Button", "clip": "Sounds/ButtonClick", "volume": 1, "pitch": 1, "loop": false, "bypass": false};
// every key but "name" and "clip" may be left out.
template <>
struct FieldCodec<game::Sound> {
  static bool Read(game::Sound& s, const DataValue& j, LoadContext& ctx, std::string& err);
};

}  // namespace engine
