#pragma once
// Medals from a level's par times: a finish at or under the gold time earns gold, at or under the
// silver time silver, at or under the bronze time bronze. A level without par times, or a time
// that is no finish (0, negative, not finite), earns none. Medals are shown as words with their own
// mark and colour, so they are told apart without colour.
#include <string>

#include "flow/level_info.h"
#include "platform/math/mathf.h"

namespace game {

enum class Medal { kNone = 0, kBronze = 1, kSilver = 2, kGold = 3 };

Medal MedalFor(float seconds, const LevelInfo& info);
// The medal above `medal` and its time: kNone when there is none (gold, or no par times).
Medal NextMedal(Medal medal, const LevelInfo& info);
float MedalTime(Medal medal, const LevelInfo& info);  // 0 for kNone
// "GOLD", "SILVER", "BRONZE"; "" for none.
const char* MedalName(Medal medal);
// The mark drawn before the name: ◆ gold, ● silver, ▲ bronze (shape as well as colour).
const char* MedalMark(Medal medal);
// Mark and name: "◆ GOLD".
std::string MedalText(Medal medal);
engine::Vector4 MedalColor(Medal medal);

}  // namespace game
