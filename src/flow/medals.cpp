/*
 * Ranks a finish time against a level's par times and gives each medal its time, word, mark and
 * colour. The functions keep no state, and the lookups share one pattern in which kNone falls
 * through to a neutral value.
 */
#include "flow/medals.h"

#include <cmath>

namespace game {

Medal MedalFor(float seconds, const LevelInfo& info) {
  if (!info.hasPar || !std::isfinite(seconds) || seconds <= 0.0f) return Medal::kNone;
  // The best medal is tested first, and a time equal to a par earns it. With pars 11.5, 14 and 18,
  // a time of 12 misses gold and gets silver.
  if (seconds <= info.par.gold) return Medal::kGold;
  if (seconds <= info.par.silver) return Medal::kSilver;
  if (seconds <= info.par.bronze) return Medal::kBronze;
  return Medal::kNone;
}

Medal NextMedal(Medal medal, const LevelInfo& info) {
  if (!info.hasPar || medal == Medal::kGold) return Medal::kNone;
  // Relies on the enum's values rising by one from kNone to kGold: none gives bronze, silver (2)
  // gives gold (3).
  return static_cast<Medal>(static_cast<int>(medal) + 1);
}

float MedalTime(Medal medal, const LevelInfo& info) {
  switch (medal) {
    case Medal::kGold: return info.par.gold;
    case Medal::kSilver: return info.par.silver;
    case Medal::kBronze: return info.par.bronze;
    case Medal::kNone: break;
  }
  return 0.0f;
}

const char* MedalName(Medal medal) {
  switch (medal) {
    case Medal::kGold: return "GOLD";
    case Medal::kSilver: return "SILVER";
    case Medal::kBronze: return "BRONZE";
    case Medal::kNone: break;
  }
  return "";
}

const char* MedalMark(Medal medal) {
  switch (medal) {
    case Medal::kGold: return "◆";
    case Medal::kSilver: return "●";
    case Medal::kBronze: return "▲";
    case Medal::kNone: break;
  }
  return "";
}

std::string MedalText(Medal medal) {
  // Returns early so that no medal gives an empty string and not a lone space.
  if (medal == Medal::kNone) return "";
  return std::string(MedalMark(medal)) + " " + MedalName(medal);
}

engine::Vector4 MedalColor(Medal medal) {
  switch (medal) {
    case Medal::kGold: return {1.0f, 0.82f, 0.25f, 1.0f};
    case Medal::kSilver: return {0.82f, 0.86f, 0.92f, 1.0f};
    case Medal::kBronze: return {0.85f, 0.55f, 0.3f, 1.0f};
    case Medal::kNone: break;
  }
  return {1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace game
