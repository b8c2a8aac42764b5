// The death screen's restart: `Restart/LevelN` calls DeathScreen.RestartLevel in a running level
// and runs the frame (of 1/60 s) that reloads the active scene and draws the restarted level's
// first picture (a hidden 1280x720 window, the game's own renderer); one
// iteration is that whole wait, the figure in docs/perf.md (at most 50 ms on the desktop).
// `Restart/LevelN/headless` is the same without drawing; `Restart/LevelN/frame_only` draws a frame
// of the level in play without restarting it, for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "flow/death_screen.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

// `restart` false: the same frame of the level in play, without a restart (what drawing a frame
// costs by itself).
void Restart(benchmark::State& state, const std::string& level, bool drawn, bool restart = true) {
  if (drawn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.hidden = true;
    wo.vsync = false;
    std::string error;
    if (!Window::Get().isOpen() && !Window::Get().Open(wo, error)) {
      state.SkipWithError(("no GL context: " + error).c_str());
      return;
    }
    Renderer::Get().AttachToWorld();
  }
  World::Get().Shutdown();
  Time::Reset();
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  Application::SetDataPath(SB_DATA_DIR);
  Prefs::SetFolder((std::filesystem::temp_directory_path() / "sb_bench_restart").string());
  std::string error;
  if (!SceneLoader::InitProjectData(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!World::Get().LoadSceneNow(level, SceneManager::GetBuildIndexByName(level), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < 30; ++i) World::Get().Frame(kDt);  // a level in play
  game::DeathScreen screen;
  for (auto _ : state) {
    if (!restart) {
      World::Get().Frame(kDt);
      continue;
    }
    const Scene* before = World::Get().activeScene();
    screen.RestartLevel();
    // The load runs at the end of the frame that asked for it, and that frame's picture is the
    // restarted level's first one.
    World::Get().Frame(kDt);
    if (World::Get().activeScene() == before) {
      state.SkipWithError("the restart did not load the level again");
      break;
    }
  }
  World::Get().Shutdown();
  if (drawn) Renderer::Get().DetachFromWorld();
}

}  // namespace

BENCHMARK_CAPTURE(Restart, Level0, std::string("Level0"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level5, std::string("Level5"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level8, std::string("Level8"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level9, std::string("Level9"), true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level5/headless, std::string("Level5"), false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level0/frame_only, std::string("Level0"), true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Restart, Level5/frame_only, std::string("Level5"), true, false)->Unit(benchmark::kMillisecond);
