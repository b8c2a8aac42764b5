#pragma once
// Engine globals (switches, volumes, caches, options the player set) say at their definition how
// a fresh start puts them back, so no central list of them can go stale:
//
//     SB_GLOBAL_RESET(AudioListener) {
//       AudioListener::volume = 1.0f;
//       ...
//     }
//
// GlobalReset::ResetAll() runs every registered reset (a new test's world, the test fixture).
// Resets must not depend on each other's order; what does (the world and its scenes, the data
// folder) is done by the caller around ResetAll.
#include <string>
#include <vector>

namespace engine {

class GlobalReset {
 public:
  GlobalReset(const char* name, void (*reset)());
  static void ResetAll();
  // The registered names, in registration order (for diagnostics).
  static std::vector<std::string> Names();
};

}  // namespace engine

#define SB_GLOBAL_RESET_CAT2(a, b) a##b
#define SB_GLOBAL_RESET_CAT(a, b) SB_GLOBAL_RESET_CAT2(a, b)
#define SB_GLOBAL_RESET(tag)                                                                           \
  static void SB_GLOBAL_RESET_CAT(SbGlobalReset_, tag)();                                              \
  static const ::engine::GlobalReset SB_GLOBAL_RESET_CAT(sbGlobalResetRegistrar_, tag)(                \
      #tag, &SB_GLOBAL_RESET_CAT(SbGlobalReset_, tag));                                                \
  static void SB_GLOBAL_RESET_CAT(SbGlobalReset_, tag)()
