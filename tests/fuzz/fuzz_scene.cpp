// Scene and template data: the loader, then one frame of what it built.
#include "fuzz_support.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::InitEngine();
    fuzz::UseShippedData();
    std::string error;
    return engine::SceneLoader::InitProjectData(error);
  }();
  if (!ready) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::World& world = engine::World::Get();
  engine::Time::Reset();
  std::string error;
  engine::Scene* scene = world.ResetToEmptyScene("Fuzz");
  if (engine::SceneLoader::LoadSceneText(text, "fuzz.json", *scene, error)) world.Frame(1.0f / 60.0f);
  // The same text as a template, copied into the scene.
  if (auto t = engine::Template::FromText(text, "templates/fuzz.json", error))
    if (engine::Instantiate(t)) world.Frame(1.0f / 60.0f);
  world.Shutdown();
  return 0;
}
