#include "support/engine_fixture.h"

#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "platform/core/application.h"
#include "platform/core/global_reset.h"
#include "platform/core/prefs.h"
#include "platform/core/world.h"
#include "platform/render/post_process_profile.h"
#include "platform/data/scene_loader.h"

namespace sbtest {

std::string FreshPrefsFolder() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("swiftblade-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void ResetEngine() {
  engine::World::Get().Shutdown();
  engine::Application::SetDataPath(SB_DATA_DIR);
  // Every engine global put back as its own definition says (platform/core/global_reset.h).
  engine::GlobalReset::ResetAll();
  // A Chinese system, so a first start shows the game's own texts whatever the machine's locale.
  engine::Application::systemLanguageOverride = "zh_CN.UTF-8";
  std::string error;
  ASSERT_TRUE(engine::SceneLoader::InitProjectData(error)) << error;
  engine::Prefs::SetFolder(FreshPrefsFolder());
  engine::PostProcessProfile::ResetAll();
  engine::World::Get().ResetToEmptyScene();
  // Profiles are shared for the whole run: the rewind effect and the player's health steer them.
  engine::PostProcessProfile::ResetAll();
}

}  // namespace sbtest
