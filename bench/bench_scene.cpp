// Scene loading against the bare JSON parse of the same text.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/world.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

using namespace engine;

namespace {

class BenchMover : public Component {
 public:
  float speed = 1.0f;
  Vector3 offset{0.0f};
};
class BenchCounter : public Component {
 public:
  int count = 0;
  std::string label;
};
class BenchLink : public Component {
 public:
  Ref<GameObject> target;
  bool armed = false;
};

}  // namespace

// These names are the same strings GenerateScene writes as component types and field keys, so
// renaming a member here means changing the generated text too.
SB_REGISTER_COMPONENT(BenchMover, engine::Component) {
  SB_FIELD(speed);
  SB_FIELD(offset);
}
SB_REGISTER_COMPONENT(BenchCounter, engine::Component) {
  SB_FIELD(count);
  SB_FIELD(label);
}
SB_REGISTER_COMPONENT(BenchLink, engine::Component) {
  SB_FIELD(target);
  SB_FIELD(armed);
}

namespace {

std::string GenerateScene(int objects) {
  std::string s = "{\"objects\":[";
  for (int i = 0; i < objects; ++i) {
    if (i) s += ",";
    const std::string name = "Obj" + std::to_string(i);
    // A stride of 7919 scatters the links: with 10000 objects, i = 2 gives 15838 % 10000, so Obj2
    // points at Obj5838, which comes later in the text. Zero objects skip the loop, so the modulo
    // never divides by zero.
    const std::string target = "Obj" + std::to_string((i * 7919) % objects);
    // Objects fill rows of 100: i = 1234 gets position [34,0,12] and rotation [0,154,0].
    s += "{\"name\":\"" + name + "\",\"transform\":{\"position\":[" + std::to_string(i % 100) + ",0," +
         std::to_string(i / 100) + "],\"rotation\":[0," + std::to_string(i % 360) +
         ",0]},\"components\":[{\"type\":\"BenchMover\",\"speed\":2.5,\"offset\":[1,2,3]},"
         "{\"type\":\"BenchCounter\",\"count\":" + std::to_string(i) + ",\"label\":\"crate\"},"
         "{\"type\":\"BenchLink\",\"target\":\"" + target + "\",\"armed\":true}]}";
  }
  return s + "]}";
}

void JsonParse(benchmark::State& state) {
  // Built before the loop, so generating the text is not timed.
  const std::string text = GenerateScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
}

void SceneLoad(benchmark::State& state) {
  Log::SetQuiet(true);
  const std::string text = GenerateScene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Scene* scene = World::Get().ResetToEmptyScene("Bench");
    state.ResumeTiming();
    std::string error;
    if (!SceneLoader::LoadSceneText(text, "bench.json", *scene, error)) state.SkipWithError(error.c_str());
    // The loaded objects are cleared while the clock is stopped, which keeps teardown out of the
    // load time. The clock must run again before the next iteration pauses it.
    state.PauseTiming();
    World::Get().ResetToEmptyScene("Empty");
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(JsonParse)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
