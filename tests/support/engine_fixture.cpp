/*
 * Puts the engine's global state back to a known start, so tests that share one process do not
 * affect each other. The fixture calls the reset both before and after each test, and each reset
 * that gets as far as the preferences step moves them to a newly made folder.
 */
#include "support/engine_fixture.h"

#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/layers.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/physics.h"
#include "platform/render/post_process_profile.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/input/touch_controls.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/text_table.h"

namespace sbtest {

// The process id keeps parallel test runs apart and the counter keeps calls within one run apart:
// in process 4242 the first two calls end in 4242-0 and 4242-1.
std::string FreshPrefsFolder() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("swiftblade-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids get reused, so a folder of this name may remain from an earlier run; deleting it
  // first guarantees an empty one.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void ResetEngine() {
  // Runs first, so anything objects write to globals while being destroyed is overwritten below;
  // the player's health, for one, writes to its profile then.
  engine::World::Get().Shutdown();
  engine::Application::SetDataPath(SB_DATA_DIR);
  engine::Application::ResetQuit();
  engine::Application::targetFrameRate = -1;
  engine::Application::urlOpener = nullptr;
  engine::Layers::ResetDefaults();
  std::string error;
  // ASSERT_TRUE returns from this function on failure, so the later resets are skipped; it also
  // requires a void return type.
  ASSERT_TRUE(engine::SceneLoader::InitProjectData(error)) << error;
  engine::Prefs::SetFolder(FreshPrefsFolder());
  engine::Time::Reset();
  engine::Input::Reset();
  // A fixed seed gives every test the same random sequence.
  engine::Random::InitState(1);
  engine::AudioSystem::Get().SelectBackend(engine::AudioBackend::Device);
  engine::AudioListener::volume = 1.0f;
  engine::AudioListener::mute = false;
  engine::AudioListener::pitch = 1.0f;
  engine::Physics::SetGravity(engine::Vector3(0.0f, -9.81f, 0.0f));
  engine::Physics::queriesHitTriggers = false;
  engine::CameraShaker::globalScale = 1.0f;
  // The player's settings that live in the engine: rebinding, touch options, language, quality
  // preset and the profiles' effect switches.
  engine::InputBindings::Clear();
  engine::InputDevices::RefreshBindings();
  engine::InputDevices::previewTouchControls = false;
  engine::InputDevices::touchControls().SetPlayerSize(1.0f);
  engine::InputDevices::touchControls().SetPlayerOpacity(-1.0f);
  engine::TextTable::Clear();
  engine::QualitySettings::Pin(-1);
  engine::QualitySettings::SetQualityLevel(engine::QualitySettings::kMaxLevel);
  engine::PostProcessProfile::ResetAll();
  engine::World::Get().ResetToEmptyScene();
  // Profiles are shared for the whole run: the rewind effect and the player's health steer them.
  engine::PostProcessProfile::ResetAll();
}

}  // namespace sbtest
