// What recording the player's path for a ghost costs: a headless game frame of Level0 with the
// recorder on and off, and one recorded step alone (the recorder's work in a fixed step). The
// step's cost against the frame's is the figure (docs/ghosts.md): at most 1 %.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "flow/ghost_recorder.h"
#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

using namespace engine;

namespace {

bool LoadLevel0(benchmark::State& state) {
  Log::SetQuiet(true);
  Application::SetDataPath(SB_DATA_DIR);
  std::string error;
  if (!SceneLoader::InitProjectData(error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  Prefs::SetFolder((std::filesystem::temp_directory_path() / "swiftblade_bench_ghost_prefs").string());
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  if (!World::Get().LoadSceneNow("Level0", SceneManager::GetBuildIndexByName("Level0"), &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  for (int i = 0; i < 30; ++i) World::Get().Frame(1.0f / 60.0f);  // the player settled
  if (!game::GhostRecorder::Instance) {
    state.SkipWithError("Level0 has no ghost recorder");
    return false;
  }
  return true;
}

// Arg 1: recording, 0: the recorder switched off. Frames of 0.02 s, one fixed step each.
void GhostHeadlessFrame(benchmark::State& state) {
  if (!LoadLevel0(state)) return;
  const bool recording = state.range(0) != 0;
  game::GhostRecorder::Instance->SetEnabled(recording);
  size_t frames = 0;
  for (auto _ : state) {
    World::Get().Frame(0.02f);
    // An hour of steps is the most a recording keeps; start over well before, as a new run would.
    if (++frames == 100000) {
      state.PauseTiming();
      World::Get().LoadSceneNow("Level0", SceneManager::GetBuildIndexByName("Level0"));
      game::GhostRecorder::Instance->SetEnabled(recording);
      frames = 0;
      state.ResumeTiming();
    }
  }
  World::Get().Shutdown();
}
BENCHMARK(GhostHeadlessFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The recorder's own work in one fixed step: the pose read and kept.
void GhostRecordStep(benchmark::State& state) {
  if (!LoadLevel0(state)) return;
  game::GhostRecorder* recorder = game::GhostRecorder::Instance.get();
  size_t steps = 0;
  for (auto _ : state) {
    recorder->FixedUpdate();
    if (++steps == 100000) {
      state.PauseTiming();
      World::Get().LoadSceneNow("Level0", SceneManager::GetBuildIndexByName("Level0"));
      recorder = game::GhostRecorder::Instance.get();
      steps = 0;
      state.ResumeTiming();
    }
  }
  World::Get().Shutdown();
}
BENCHMARK(GhostRecordStep)->Unit(benchmark::kNanosecond);

}  // namespace
