#pragma once
// The three music tracks.
namespace game {

enum class MusicType { Ambient = 0, Intense = 1, Battle = 2 };

}  // namespace game
