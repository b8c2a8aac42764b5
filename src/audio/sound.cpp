/*
 * Reads one sound table entry by handing each key to the codec of its field's type. A value the
 * codec refuses, or an unknown key, returns false with the reason in inner.
 */
#include "audio/sound.h"

namespace engine {

bool FieldCodec<game::Sound>::Read(game::Sound& s, const DataValue& j, LoadContext& ctx, std::string& err) {
  // Starting from the defaults means a key left out gives volume 1 and pitch 1, not a leftover
  // from what s held before.
  s = game::Sound{};
  return ReadRecordValue(j, err, [&](const std::string& key, const DataValue& v, std::string& inner) {
    if (key == "name") return FieldCodec<std::string>::Read(s.name, v, ctx, inner);
    if (key == "clip") return FieldCodec<std::shared_ptr<AudioClip>>::Read(s.clip, v, ctx, inner);
    if (key == "volume") return FieldCodec<float>::Read(s.volume, v, ctx, inner);
    if (key == "pitch") return FieldCodec<float>::Read(s.pitch, v, ctx, inner);
    if (key == "loop") return FieldCodec<bool>::Read(s.loop, v, ctx, inner);
    if (key == "bypass") return FieldCodec<bool>::Read(s.bypass, v, ctx, inner);
    // The key "source" also ends here, since it is not level data.
    inner = "unknown sound key";
    return false;
  });
}

}  // namespace engine
