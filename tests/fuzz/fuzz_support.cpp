/*
 * Sets up the process-wide engine state that fuzz targets share: a one-time setup, then a data
 * path that either folder function can switch at any time.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/data/assets.h"

namespace fs = std::filesystem;

namespace fuzz {

void InitEngine() {
  static const bool done = [] {
    // The final 0 keeps a value already present in the environment, so a caller can still choose
    // another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::Log::SetQuiet(true);
    std::string dir = (fs::temp_directory_path() / "swiftblade-fuzz-prefs-XXXXXX").string();
    if (mkdtemp(dir.data())) engine::Prefs::SetFolder(dir);
    // As a headless run: no sound device, web pages never opened.
    engine::AudioSystem::Get().SelectBackend(engine::AudioBackend::Null);
    engine::Application::urlOpener = [](const std::string&) { return true; };
    return true;
  }();
  (void)done;
}

const std::string& TempDataFolder() {
  static const std::string dir = [] {
    std::string d = (fs::temp_directory_path() / "swiftblade-fuzz-data-XXXXXX").string();
    if (!mkdtemp(d.data())) std::abort();
    const fs::path shipped(SB_DATA_DIR);
    fs::copy_file(shipped / "layers.json", fs::path(d) / "layers.json");
    fs::copy_file(shipped / "scenes.json", fs::path(d) / "scenes.json");
    return d;
  }();
  // Outside the static initialiser on purpose: each call selects this folder again, even after
  // UseShippedData() has pointed the engine elsewhere.
  engine::Application::SetDataPath(dir);
  return dir;
}

void UseShippedData() { engine::Application::SetDataPath(SB_DATA_DIR); }

}  // namespace fuzz
