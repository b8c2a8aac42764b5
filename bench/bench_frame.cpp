// A level's frame with its UI (the HUD, every enemy's health bar canvas, the on-screen buttons)
// and the input hook installed as the game's main loop installs it, with and without a crowd of
// extra objects in the scene: nothing the input layer or the UI does each frame may grow with the
// number of objects. `Ratio/LevelFrameUi` alternates rounds without and with 4,000 extra objects
// (plain objects under one root, the way a level's scenery is) and compares the input hook's own
// time per frame (the devices' and the input layer's look at what the UI shows); the whole frame's
// ratio is reported beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/input/input_devices.h"
#include "side_by_side.h"

namespace {

using namespace engine;

constexpr int kFrames = 120;
constexpr int kExtraObjects = 4000;

double hookSeconds = 0.0;  // the input hook's time, summed

void LevelFrameUiRatio(benchmark::State& state) {
  Log::SetQuiet(true);
  World::Get().Shutdown();
  Application::SetDataPath(SB_DATA_DIR);
  Prefs::SetFolder((std::filesystem::temp_directory_path() / "swiftblade_bench_prefs").string());
  std::string error;
  if (!SceneLoader::InitProjectData(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  World& world = World::Get();
  World::Hooks hooks;
  hooks.beginFrame = [] {
    const auto start = std::chrono::steady_clock::now();
    InputDevices::BeginFrame(Time::unscaledDeltaTime);
    Input::BeginFrame();
    hookSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const int hookId = world.AddHooks(hooks);
  InputDevices::forceTouchControls = true;  // the on-screen buttons ask what shows, too
  const char* level = "Level7";             // enemies, each with its health bar
  if (!world.LoadSceneNow(level, SceneManager::GetBuildIndexByName(level), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 60; ++i) world.Frame(1.0f / 60.0f);

  // Frame and hook seconds per frame over one block.
  auto block = [&](double& hook) {
    hookSeconds = 0.0;
    auto frame = [&] { world.Frame(1.0f / 60.0f); };
    const double s = bench::TimeBlock(frame, kFrames);
    hook = hookSeconds / kFrames;
    return s;
  };
  bench::Sides hook, frame;
  for (auto _ : state)
    for (int round = 0; round < 5; ++round) {
      double h = 0.0;
      frame.b.push_back(block(h));
      hook.b.push_back(h);
      GameObject* crowd = GameObject::Create("Crowd");
      for (int i = 0; i < kExtraObjects; ++i) {
        GameObject* go = GameObject::Create("Extra " + std::to_string(i));
        go->transform()->SetParent(crowd->transform(), false);
        go->transform()->SetLocalPosition(Vector3(static_cast<float>(i % 64), 0.0f, static_cast<float>(i / 64)));
      }
      frame.a.push_back(block(h));
      hook.a.push_back(h);
      world.DestroyImmediate(crowd);
    }
  bench::ReportRatio(state, hook, "hook_crowd", "hook", 1.10);
  std::vector<double> ratios;
  for (size_t i = 0; i < frame.a.size(); ++i) ratios.push_back(frame.a[i] / frame.b[i]);
  state.counters["frame_us"] = bench::Median(frame.b) * 1e6;
  state.counters["frame_crowd_us"] = bench::Median(frame.a) * 1e6;
  state.counters["frame_ratio"] = bench::Median(ratios);
  InputDevices::forceTouchControls = false;
  world.RemoveHooks(hookId);
  world.Shutdown();
}

}  // namespace

BENCHMARK(LevelFrameUiRatio)->Name("Ratio/LevelFrameUi")->Iterations(1)->Unit(benchmark::kMillisecond);
