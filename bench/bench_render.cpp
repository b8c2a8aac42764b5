// One rendered frame at 1280x720 on the offscreen driver, with N greybox objects in 10 materials,
// against the same frame with no objects (sky and post-processing only).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/transform.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

using namespace engine;

static void RenderFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  Log::SetQuiet(true);
  Application::SetDataPath(SB_DATA_DIR);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  WindowOptions wo;
  wo.width = 1280;
  wo.height = 720;
  wo.hidden = true;
  wo.vsync = false;
  if (!Window::Get().Open(wo, error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  QualitySettings::SetQualityLevel(5);
  World::Get().ResetToEmptyScene();
  std::string perr;
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 30, -60});
  camGo->transform()->SetRotation(Euler(25, 0, 0));
  Camera* cam = camGo->AddComponent<Camera>();
  cam->postProcessProfile = PostProcessProfile::Load("postprocess/Level.json", perr);
  GameObject::Create("Light")->AddComponent<Light>()->transform()->SetRotation(Euler(50, -30, 0));
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 10; ++i) {
    auto m = std::make_shared<Material>();
    m->color = {0.1f * i, 0.5f, 1.0f - 0.1f * i, 1.0f};
    materials.push_back(m);
  }
  for (int i = 0; i < objects; ++i) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition({(i % 50) - 25.0f, 0.0f, (i / 50) * 1.5f});
    go->transform()->SetLocalScale(Vector3(0.8f));
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Primitive(PrimitiveType::Cube);
    r->material = materials[(i * 7) % 10];
  }
  Renderer& renderer = Renderer::Get();
  renderer.RenderFrame(1280, 720);
  renderer.WaitForGpu();
  for (auto _ : state) {
    renderer.RenderFrame(1280, 720);
    renderer.WaitForGpu();
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  state.counters["triangles"] = static_cast<double>(renderer.stats().triangles);
  World::Get().Shutdown();
}
BENCHMARK(RenderFrame)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A shipped level as the player sees it: Level5 at 844x390 (a phone in landscape), one game frame
// (scripts, physics, audio off) and its picture per iteration, at the low (0) and high (5) quality
// presets. The same scene, size and presets as the browser's figure (tests/web/bench.mjs), so the
// two can be compared (docs/perf.md); both render in software here.
static void Level5Frame(benchmark::State& state) {
  const int quality = static_cast<int>(state.range(0));
  Log::SetQuiet(true);
  Application::SetDataPath(SB_DATA_DIR);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!SceneLoader::InitProjectData(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  WindowOptions wo;
  wo.width = 844;
  wo.height = 390;
  wo.hidden = true;
  wo.vsync = false;
  if (!Window::Get().Open(wo, error)) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  QualitySettings::Pin(quality);  // over the game's graphics setting, which the level applies
  Prefs::SetFolder((std::filesystem::temp_directory_path() / "swiftblade_bench_prefs").string());
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  World& world = World::Get();
  if (!world.LoadSceneNow("Level5", SceneManager::GetBuildIndexByName("Level5"), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Renderer& renderer = Renderer::Get();
  for (int i = 0; i < 30; ++i) {  // programs built, targets made, the player settled
    world.Frame(1.0f / 60.0f);
    renderer.RenderFrame(844, 390);
  }
  renderer.WaitForGpu();
  for (auto _ : state) {
    world.Frame(1.0f / 60.0f);
    renderer.RenderFrame(844, 390);
    renderer.WaitForGpu();
  }
  state.counters["drawCalls"] = renderer.stats().drawCalls;
  world.Shutdown();
  QualitySettings::Pin(-1);
  QualitySettings::SetQualityLevel(QualitySettings::kMaxLevel);
}
BENCHMARK(Level5Frame)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
