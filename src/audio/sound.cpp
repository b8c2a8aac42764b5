#include "audio/sound.h"

namespace engine {

bool FieldCodec<game::Sound>::Read(game::Sound& s, const Json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_object()) {
    err = "expected a sound {\"name\": ..., \"clip\": ...}";
    return false;
  }
  s = game::Sound{};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    std::string inner;
    bool ok = true;
    if (key == "name") ok = FieldCodec<std::string>::Read(s.name, it.value(), ctx, inner);
    else if (key == "clip") ok = FieldCodec<std::shared_ptr<AudioClip>>::Read(s.clip, it.value(), ctx, inner);
    else if (key == "volume") ok = FieldCodec<float>::Read(s.volume, it.value(), ctx, inner);
    else if (key == "pitch") ok = FieldCodec<float>::Read(s.pitch, it.value(), ctx, inner);
    else if (key == "loop") ok = FieldCodec<bool>::Read(s.loop, it.value(), ctx, inner);
    else if (key == "bypass") ok = FieldCodec<bool>::Read(s.bypass, it.value(), ctx, inner);
    else {
      err = "unknown sound key \"" + key + "\"";
      return false;
    }
    if (!ok) {
      err = key + ": " + inner;
      return false;
    }
  }
  return true;
}

}  // namespace engine
