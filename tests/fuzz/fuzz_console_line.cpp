// A line typed into the developer console and sent: the real console on a small world, its
// field and log as the level's console has them, with the settings it acts on. Commands that
// stop the frame-rate cap or change the volume act on the engine, which is put back each run.
#include "flow/debug1.h"
#include "flow/game_state.h"
#include "fuzz_support.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  static game::Debug1* console = [] {
    engine::World::Get().ResetToEmptyScene();
    engine::GameObject* holder = engine::GameObject::Create("Game State");
    holder->AddComponent<game::GameState>();
    engine::GameObject* go = engine::GameObject::Create("Console");
    auto* field = go->AddComponent<engine::InputField>();
    engine::GameObject* logObject = engine::GameObject::Create("Log");
    auto* log = logObject->AddComponent<engine::Text>();
    auto* c = go->AddComponent<game::Debug1>();
    c->console = field;
    c->consoleLog = log;
    return c;
  }();
  const std::string line(reinterpret_cast<const char*>(data), size);
  // As typed: the field takes one line of at most its limit; the console's own checks do the rest.
  console->console->text = line.substr(0, 4096);
  console->RunCommand();
  if (console->consoleLog->text.size() > 1u << 20) console->consoleLog->text.clear();
  engine::Application::targetFrameRate = -1;
  return 0;
}
