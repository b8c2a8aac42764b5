#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/log.h"
#include "platform/ui/ui_system.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Log::SetQuiet(true);
  // Tests never touch the player's own saves.
  auto prefs = std::filesystem::temp_directory_path() / ("swiftblade-test-prefs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(prefs);
  setenv("SWIFTBLADE_PREFS_DIR", prefs.c_str(), 1);
  const int status = RUN_ALL_TESTS();
  engine::UISystem::Shutdown();  // as the game does at exit: the font and fontconfig are released
  return status;
}
