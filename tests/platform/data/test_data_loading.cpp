// The type registry and the loaders of outside data: component references by index and type,
// methods of several arguments, and bad data of every kind failing with one clear error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/fx/animator.h"
#include "platform/fx/animator_controller.h"
#include "platform/input/input_map.h"
#include "platform/physics/physic_material.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/post_process_profile.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/button.h"
#include "support/engine_fixture.h"
#include "weapons/gun.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A level action with two kinds, so one object can carry several of one type.
class DataAction : public Component {
 public:
  // Tells the components of one object apart, so a test can see which one a reference picked.
  std::string label;
  void Activate() { ++fired; }
  int fired = 0;
};
// The two kinds add nothing of their own; they exist so that lookups by type can give different
// answers on the same object.
class DataMover : public DataAction {};
class DataSpinner : public DataAction {};

// Wires actions the way pickups, volumes and buttons do, and takes calls of several arguments.
class DataWiring : public Component {
 public:
  // Typed by the base, so it accepts either kind and its index counts both; the mover field below
  // accepts and counts DataMovers alone.
  Ref<DataAction> action;
  std::vector<Ref<DataAction>> actions;
  Ref<DataMover> mover;
  Ref<GameObject> target;
  int count = 0;
  float scale = 1.0f;
  std::vector<std::string> calls;
  // Logs each call as text, so a test sees the converted arguments and the number of calls at
  // once. std::to_string prints a float with six decimals: yaw 2, shots 3, loud and "left" become
  // "Aim 2.000000 3 loud left".
  void Aim(float yaw, int shots, bool loud, const std::string& tag) {
    calls.push_back("Aim " + std::to_string(yaw) + " " + std::to_string(shots) + " " + (loud ? "loud " : "quiet ") + tag);
  }
};

}  // namespace

SB_REGISTER_COMPONENT(DataAction, engine::Component) {
  SB_FIELD(label);
  SB_METHOD(Activate);
}
// The empty body is enough: label and Activate come through the registered base, which is how the
// door below can set a label on a DataMover.
SB_REGISTER_COMPONENT(DataMover, DataAction) {}
SB_REGISTER_COMPONENT(DataSpinner, DataAction) {}
SB_REGISTER_COMPONENT(DataWiring, engine::Component) {
  SB_FIELD(action);
  SB_FIELD(actions);
  SB_FIELD(mover);
  SB_FIELD(target);
  SB_FIELD(count);
  SB_FIELD(scale);
  SB_METHOD(Aim);
}

namespace {

// A fresh engine over a data folder of the test's own files.
class DataTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    // The process id and test name keep runs side by side out of each other's folder; a leftover
    // of the same name is removed before use.
    dir_ = fs::temp_directory_path() / ("sb-data-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "templates");
    Application::SetDataPath(dir_.string());
    // Tests reuse paths below templates/, so an asset cached by an earlier test must not be served
    // for this test's file.
    Assets::ClearCaches();
  }
  void TearDown() override {
    Assets::ClearCaches();
    fs::remove_all(dir_);
    sbtest::EngineTest::TearDown();
  }
  void Write(const std::string& dataPath, const std::string& text) {
    fs::create_directories((dir_ / dataPath).parent_path());
    std::ofstream(dir_ / dataPath, std::ios::binary) << text;
  }
  // Starts from an empty scene on each call, so objects of an earlier load cannot satisfy a
  // lookup. The label "inline.json" is what the errors checked below begin with.
  static bool Load(const std::string& text, std::string& error) {
    Scene* scene = World::Get().ResetToEmptyScene("Inline");
    return SceneLoader::LoadSceneText(text, "inline.json", *scene, error);
  }
  template <class T>
  static T* On(const std::string& path) {
    // Null stands for a missing object as well as a missing component, so tests assert the result
    // before using it.
    GameObject* go = World::Get().activeScene()->FindByPath(path);
    return go ? go->GetComponent<T>() : nullptr;
  }

  fs::path dir_;
};

// Counted as DataActions the components are 0 slide, 1 turn, 2 lift; counted as DataMovers they
// are 0 slide, 1 lift. The expected labels in the tests below follow from these two counts, so a
// change in order here changes them.
const char* kDoor = R"({"name": "Door", "components": [
  {"type": "DataMover", "label": "slide"}, {"type": "DataSpinner", "label": "turn"},
  {"type": "DataMover", "label": "lift"}]})";

TEST_F(DataTest, ReferencesPickAComponentByIndexOrTypeAndKeepThePlainPathForm) {
  std::string err;
  ASSERT_TRUE(Load(std::string(R"({"objects": [)") + kDoor + R"(,
      {"name": "Button", "components": [{"type": "DataWiring",
        "action": {"object": "Door", "index": 2},
        "mover": {"object": "Door", "index": 1},
        "target": "Door",
        "actions": ["Door", {"object": "Door", "component": "DataSpinner"},
                    {"object": "Door", "component": "DataMover", "index": 1}, null]}]}]})",
                   err))
      << err;
  auto* w = On<DataWiring>("Button");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->action->label, "lift") << "index counts the components of the field's type";
  EXPECT_EQ(w->mover->label, "lift") << "index among DataMovers only";
  EXPECT_EQ(w->target->name, "Door");
  // The null entry keeps its place as an empty reference, so the list has four elements and not
  // three.
  ASSERT_EQ(w->actions.size(), 4u);
  EXPECT_EQ(w->actions[0]->label, "slide") << "a plain path takes the first of the field's type";
  EXPECT_EQ(w->actions[1]->label, "turn");
  EXPECT_EQ(w->actions[2]->label, "lift");
  EXPECT_FALSE(w->actions[3]);
}

TEST_F(DataTest, TemplateOverridesReachTheNthComponentAndReplaceReferencesOfTheTemplate) {
  // The template's own reference names an object it lacks: the scene's override replaces it, so
  // the template's lookup must not run (nor write into the list it replaced). Paths written in a
  // scene's overrides start from the scene's roots.
  Write("templates/button.json", std::string(R"({"name": "Rig", "children": [)") + kDoor + R"(],
      "components": [{"type": "DataWiring", "action": "Elsewhere", "actions": ["Door", "Door", "Door"]}]})");
  std::string err;
  ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/button.json", "overrides": {
        "": {"DataWiring": {"action": {"object": "Rig/Door", "index": 1}, "actions": [{"object": "Rig/Door", "index": 2}]}},
        "Door": {"DataMover#1": {"label": "raise"}}}}]})",
                   err))
      << err;
  // Index 1 among the door's DataActions is the spinner, "turn". The list's index 2 is the second
  // DataMover, the same component that "DataMover#1" relabels from "lift" to "raise", so the label
  // shows that both overrides reached it.
  auto* w = On<DataWiring>("Rig");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->action->label, "turn");
  // The override's list of one replaces the template's list of three; the two are not merged.
  ASSERT_EQ(w->actions.size(), 1u);
  EXPECT_EQ(w->actions[0]->label, "raise");
}

TEST_F(DataTest, ALayerOverrideMovesAWholeCopyButNotWhatTheInstanceAdds) {
  // A model whose parts name their own layers (one nested two deep), used as the held weapon's
  // look: the override puts every part of the copy on the layer; a deeper path's override wins
  // over its parent's; the child the instance adds keeps its own layer.
  ASSERT_EQ(LayerMask::NameToLayer("HeldWeapon"), 16);
  // Blade names layer 0 itself and Edge names none, so the copy holds parts of both sorts for the
  // override to reach.
  Write("templates/model.json", R"({"name": "Model", "layer": 3, "children": [
      {"name": "Blade", "layer": 0, "children": [{"name": "Edge"}]}, {"name": "Grip", "layer": 4}]})");
  std::string err;
  ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/model.json", "name": "Held",
        "overrides": {"": {"layer": "HeldWeapon"}, "Grip": {"layer": 5}},
        "children": [{"name": "Trigger", "layer": 12}]}]})",
                   err))
      << err;
  Scene* scene = World::Get().activeScene();
  for (auto [path, layer] : std::vector<std::pair<const char*, int>>{
           {"Held", 16}, {"Held/Blade", 16}, {"Held/Blade/Edge", 16}, {"Held/Grip", 5}, {"Held/Trigger", 12}}) {
    GameObject* go = scene->FindByPath(path);
    ASSERT_TRUE(go) << path;
    EXPECT_EQ(go->layer(), layer) << path;
  }
  // A fresh copy of the template is untouched by another instance's override.
  ASSERT_TRUE(Load(R"({"objects": [{"template": "templates/model.json"}]})", err)) << err;
  // Blade is back on the 0 its file gives it, so the override to 16 did not alter the shared
  // template. Without a name in the scene the root keeps the template's own, "Model".
  EXPECT_EQ(World::Get().activeScene()->FindByPath("Model/Blade")->layer(), 0);

  // A name that is not registered, a number on each side of the valid range and a value of the
  // wrong type all end in the same error, which names the overridden path.
  for (const char* bad : {R"("Nowhere")", "32", "-1", "true"}) {
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"template": "templates/model.json", "overrides": {"Blade": {"layer": )") +
                          bad + "}}}]}",
                      err))
        << bad;
    EXPECT_NE(err.find("objects[0].overrides.Blade.layer: unknown layer"), std::string::npos) << err;
  }
}

TEST_F(DataTest, BadReferencesNameWhatIsMissing) {
  // The expected texts are fragments of the message. Index 3 is one past the end of the door's
  // three actions. The mover case fails although the door does carry a DataSpinner, because that
  // field cannot hold one. The target is an object, so an index without a component has nothing to
  // count.
  struct Case {
    const char* field;
    const char* expect;
  } cases[] = {
      {R"("action": {"object": "Door", "index": 3})", "action: object \"Door\" has 3 components of the field's type; index 3 is out of range"},
      {R"("mover": {"object": "Door", "component": "DataSpinner"})", "has no DataSpinner"},
      {R"("action": {"object": "Door", "component": "Nope"})", "unknown component type \"Nope\""},
      {R"("action": {"object": "Door", "index": -1})", "index"},
      {R"("action": {"object": "Door", "slot": 1})", "unknown key \"slot\""},
      {R"("action": {"index": 1})", "needs an \"object\""},
      {R"("target": {"object": "Door", "index": 1})", "names no component"},
      {R"("actions": ["Door", {"object": "Ghost"}])", "actions[1]: no object at path \"Ghost\""},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(Load(std::string(R"({"objects": [)") + kDoor + R"(,
        {"name": "Button", "components": [{"type": "DataWiring", )" + c.field + "}]}]}",
                      err))
        << c.field;
    // Door is objects[0] and Button objects[1], so the error must point at the component holding
    // the reference and not at the object it refers to.
    EXPECT_NE(err.find("objects[1].components[0]."), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST_F(DataTest, MethodsOfSeveralArgumentsAreCalledByNameWithConvertedArguments) {
  GameObject* go = GameObject::Create("W");
  auto* w = go->AddComponent<DataWiring>();
  EXPECT_TRUE(CallMethod(w, "Aim", MethodArgs{2, 3, true, std::string("left")})) << "an int passes for a float";
  EXPECT_TRUE(CallMethod(w, "Aim")) << "no arguments: every parameter takes its default";
  EXPECT_FALSE(CallMethod(w, "Aim", MethodArgs{1.0f, 2})) << "too few";
  EXPECT_FALSE(CallMethod(w, "Aim", MethodArgs{1.0f, std::string("two"), true, std::string()}));
  EXPECT_FALSE(CallMethod(w, "Aim", MethodArgs{1.0f, 3e9f, true, std::string()})) << "3e9 has no int value";
  // Two lines for five calls: the refused ones never reached Aim, not even with the arguments that
  // did convert. The defaults are 0, 0, false and an empty text, hence the space at the end of the
  // second line.
  EXPECT_EQ(w->calls, (std::vector<std::string>{"Aim 2.000000 3 loud left", "Aim 0.000000 0 quiet "}));

  const MethodInfo* m = w->type()->FindMethod("Aim");
  ASSERT_TRUE(m);
  // The kinds come from the method's signature, where a const std::string& counts as a String.
  EXPECT_EQ(m->params, (std::vector<ArgKind>{ArgKind::Float, ArgKind::Int, ArgKind::Bool, ArgKind::String}));
}

// Sends the same method through two routes, a button's click and an animation event, both written
// as data and both needing a float and an int converted from JSON numbers.
TEST_F(DataTest, UiBindingsAndAnimationEventsPassSeveralArgumentsToTheGunsReload) {
  std::string err;
  ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Gun", "components": [{"type": "Gun"}, {"type": "DataWiring"}]},
      {"name": "Reload", "components": [{"type": "Button", "onClick": [
        {"target": "Gun", "component": "Gun", "method": "Reload", "args": [1.5, 2]}]}]}]})",
                   err))
      << err;
  auto* button = On<Button>("Reload");
  auto* gun = On<game::Gun>("Gun");
  ASSERT_TRUE(button && gun);
  button->onClick.Invoke();
  EXPECT_FLOAT_EQ(gun->reloadTime(), 1.5f);
  // Two full turns of 360 degrees, matching the second argument, 2.
  EXPECT_FLOAT_EQ(gun->desiredReloadRotation(), -720.0f);

  auto controller = AnimatorController::FromText(R"({"states": [{"name": "Fire", "clip": {"length": 1, "events": [
        {"time": 0, "component": "DataWiring", "method": "Aim", "args": [90, 4, false, "volley"]},
        {"time": 0, "component": "Gun", "method": "Reload", "args": [0.5, 1]}]}}]})",
                                                 "animations/fire.json", err);
  ASSERT_TRUE(controller) << err;
  // Added to the gun's own object, as the events name only a component and a method and no target
  // object.
  auto* animator = gun->gameObject()->AddComponent<Animator>();
  animator->SetController(controller);
  // Both events sit at time 0, so a single frame is enough to fire them. The reload time then goes
  // from the button's 1.5 to 0.5, so the value below cannot be left over from the click.
  World::Get().Frame(1.0f / 60.0f);
  EXPECT_EQ(gun->gameObject()->GetComponent<DataWiring>()->calls, (std::vector<std::string>{"Aim 90.000000 4 quiet volley"}));
  EXPECT_FLOAT_EQ(gun->reloadTime(), 0.5f);
}

// The arguments are checked against the method's parameters while the scene loads, so a bad
// binding is reported with its place in the file and does not wait for a click.
TEST_F(DataTest, BindingsWithArgumentsTheMethodCannotTakeAreLoadErrors) {
  // 1e15 is a whole number but does not fit an int, and 1e39 is above the largest float, about
  // 3.4e38. A binding may give "arg" or "args", not both.
  struct Case {
    const char* call;
    const char* expect;
  } cases[] = {
      {R"("args": [1.5])", "Reload takes 2 arguments, 1 given"},
      {R"("args": [1.5, "two"])", "argument 2 must be an int"},
      {R"("args": [1.5, 1e15])", "argument 2 must be an int"},
      {R"("args": [1.5, 2], "arg": 1)", "not both"},
      {R"("args": 1.5)", "expected a list"},
      {R"("args": [1e39, 2])", "out of range"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "Gun", "components": [{"type": "Gun"}]},
        {"name": "B", "components": [{"type": "Button", "onClick": [
          {"target": "Gun", "component": "Gun", "method": "Reload", )") + c.call + "}]}]}]}",
                      err))
        << c.call;
    EXPECT_NE(err.find("objects[1].components[0].onClick"), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(Registry, EveryComponentOfTheGameRegistersCleanly) {
  // Two classes of one name, or a base that was never registered, would lose types or fields.
  EXPECT_EQ(TypeRegistry::Problems(), std::vector<std::string>{});
  const TypeInfo* mover = TypeRegistry::Find("MoveObject");
  ASSERT_TRUE(mover);
  EXPECT_TRUE(mover->FindMethod("Activate")) << "inherited through the registered base";
  EXPECT_TRUE(TypeRegistry::Find("Slider")->FindField("min")) << "explicit names stay";
}

// Each kind of outside data, fed bytes that once ended the process or ran it out of memory.
struct BadText {
  // Shown in failure messages to tell which loader misbehaved.
  const char* kind;
  // One signature over loaders that report in different ways: true means the text was accepted,
  // whether the loader itself returns a bool or a pointer. On refusal the error text is filled in.
  std::function<bool(const std::string& text, std::string& error)> load;
};

// Each entry passes its loader a file label, and the test below expects the errors to begin with
// it. Its list of labels is matched by position, so a loader added here needs its label at the
// same place there.
std::vector<BadText> Loaders() {
  return {
      {"scene", [](const std::string& t, std::string& e) {
         Scene* scene = World::Get().ResetToEmptyScene("Bad");
         return SceneLoader::LoadSceneText(t, "scenes/Bad.json", *scene, e);
       }},
      {"template", [](const std::string& t, std::string& e) { return Template::FromText(t, "templates/bad.json", e) != nullptr; }},
      {"material", [](const std::string& t, std::string& e) { return Material::FromText(t, "materials/bad.json", e) != nullptr; }},
      {"profile",
       [](const std::string& t, std::string& e) { return PostProcessProfile::FromText(t, "postprocess/bad.json", e) != nullptr; }},
      {"input", [](const std::string& t, std::string& e) {
         InputMap m;
         return InputMap::ParseText(t, "input.json", m, e);
       }},
      {"animator",
       [](const std::string& t, std::string& e) { return AnimatorController::FromText(t, "animations/bad.json", e) != nullptr; }},
      {"layers", [](const std::string& t, std::string& e) { return Layers::LoadFromJsonText(t, "layers.json", e); }},
      {"quality", [](const std::string& t, std::string& e) { return QualitySettings::LoadText(t, "quality.json", e); }},
      {"scene list", [](const std::string& t, std::string& e) {
         std::vector<std::string> names;
         return SceneLoader::ParseBuildList(t, "scenes.json", names, e);
       }},
      {"physic material", [](const std::string& t, std::string& e) {
         PhysicMaterial m;
         return PhysicMaterial::FromText(m, t, "physics/bad.json", e);
       }},
  };
}

// Runs each loader against each input, so the formats share one standard: refuse the text, begin
// with the file's label and say what is wrong.
TEST_F(DataTest, EveryLoaderRefusesNumbersOutOfRangeNanAndDeepNestingWithAClearError) {
  std::string deep;
  // Opened and closed equally often, the brackets form valid JSON, so only the bound on nesting
  // can refuse them.
  for (int i = 0; i < 10000; ++i) deep += "[";
  for (int i = 0; i < 10000; ++i) deep += "]";
  const struct {
    std::string text, expect;
  } inputs[] = {
      {"{\"a\":\n 1e400}", "line 2: number overflow"},
      {"{\"a\": NaN}", "malformed JSON"},
      {"{\"a\": -Infinity}", "malformed JSON"},
      {deep, "nested deeper than 256"},
  };
  const std::vector<BadText> loaders = Loaders();
  const std::vector<std::string> labels = {"scenes/Bad.json", "templates/bad.json", "materials/bad.json",
                                           "postprocess/bad.json", "input.json", "animations/bad.json",
                                           "layers.json", "quality.json", "scenes.json", "physics/bad.json"};
  for (size_t i = 0; i < loaders.size(); ++i) {
    for (const auto& in : inputs) {
      std::string err;
      EXPECT_FALSE(loaders[i].load(in.text, err)) << loaders[i].kind;
      // Searching backwards from position 0 can match only at the start, so this asks for a prefix
      // and not merely for the label somewhere in the text.
      EXPECT_EQ(err.rfind(labels[i] + ": ", 0), 0u) << loaders[i].kind << ": " << err;
      EXPECT_NE(err.find(in.expect), std::string::npos) << loaders[i].kind << ": " << err;
    }
  }
}

TEST_F(DataTest, NumbersThatDoNotFitTheirFieldAreRefusedBeforeAnyCast) {
  // The first three counts take different routes through a parser: a number with an exponent, an
  // integer that fits 64 bits, and the largest unsigned 64-bit integer, which would turn into -1
  // if cast to a signed type. 1e39 and 1e300 are fine as doubles but too large for a float.
  const struct {
    const char* text;
    const char* expect;
  } cases[] = {
      {R"({"type": "DataWiring", "count": 1e15})", "count: integer out of range"},
      {R"({"type": "DataWiring", "count": 1000000000000000})", "count: integer out of range"},
      {R"({"type": "DataWiring", "count": 18446744073709551615})", "count: integer out of range"},
      {R"({"type": "DataWiring", "count": 2.5})", "count: expected an integer"},
      {R"({"type": "DataWiring", "scale": 1e39})", "scale: number out of range"},
      {R"({"type": "DataWiring", "scale": "big"})", "scale: expected a number"},
      {R"({"type": "BoxCollider", "size": [1, 1e300, 1]})", "size: element 1: number out of range"},
      {R"({"type": "Camera", "fieldOfView": -1e39})", "fieldOfView: number out of range"},
      // In a float's range but absurd for the physics (each once turned an enemy's pelvis to NaN).
      {R"({"type": "Rigidbody", "mass": 3e38})", "mass: expects a value from 1e-6 to 1e6"},
      {R"({"type": "Rigidbody", "mass": 0})", "mass: expects a value from"},
      {R"({"type": "SphereCollider", "radius": 3e38})", "radius: expects a value from 0 to 1e4"},
      {R"({"type": "CapsuleCollider", "height": -2})", "height: expects"},
      {R"({"type": "BoxCollider", "size": [1, 3e38, 1]})", "size: expects a value from 0 to 1e5"},
      {R"({"type": "CharacterJoint", "swing2Limit": {"limit": 3e38}})", "swing2Limit: expects a value from 0 to 180"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "A", "components": [)") + c.text + "]}]}", err)) << c.text;
    // The path leads down to the field, and for a list to the element: the second number of the
    // size is element 1, counted from zero.
    EXPECT_NE(err.find(std::string("inline.json: objects[0].components[0].") + c.expect), std::string::npos) << err;
  }
  std::string err;
  EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "layer": 1e15}]})", err));
  EXPECT_NE(err.find("objects[0].layer"), std::string::npos) << err;
  // The quality file has its own loader, so its numbers are checked apart from the scene's.
  EXPECT_FALSE(QualitySettings::LoadText(R"({"levels": [{"level": 0, "shadowResolution": 1e15}]})", "quality.json", err));
  EXPECT_NE(err.find("quality.json: levels[0].shadowResolution: integer out of range"), std::string::npos) << err;
  EXPECT_FALSE(QualitySettings::LoadText(R"({"levels": [{"level": 5}], "default": 1e300})", "quality.json", err));
  EXPECT_NE(err.find("quality.json: default:"), std::string::npos) << err;
}

TEST_F(DataTest, DeepHierarchiesAndTemplateBombsStopAtTheLoadLimits) {
  // 10,000 nested children: refused by the nesting bound before any object is built.
  std::string deep = R"({"objects": [)";
  for (int i = 0; i < 10000; ++i) deep += R"({"name": "n", "children": [)";
  for (int i = 0; i < 10000; ++i) deep += "]}";
  deep += "]}";
  std::string err;
  EXPECT_FALSE(Load(deep, err));
  EXPECT_NE(err.find("nested deeper than"), std::string::npos) << err;

  // Shallow enough for the parser, too deep for a hierarchy.
  std::string tall = R"({"objects": [)";
  // Each level opens an object and a list, so 100 levels with the outer pair make 202 levels of
  // nesting. That is under the parser's bound of 256, which leaves the limit of 64 on the object
  // hierarchy to refuse it.
  for (int i = 0; i < 100; ++i) tall += R"({"name": "n", "children": [)";
  for (int i = 0; i < 100; ++i) tall += "]}";
  tall += "]}";
  EXPECT_FALSE(Load(tall, err));
  EXPECT_NE(err.find("objects nest deeper than 64 levels"), std::string::npos) << err;

  // Nine levels of templates with ten copies each would be 10^9 objects from a few kilobytes.
  for (int level = 0; level < 9; ++level) {
    // Files t0 to t7 each hold ten copies of the next template and t8 holds ten plain leaves. Nine
    // levels stay under the limit of 16 on template depth, so it is the count of objects that has
    // to stop the load.
    std::string t = R"({"name": "T)" + std::to_string(level) + R"(", "children": [)";
    for (int copy = 0; copy < 10; ++copy)
      t += std::string(copy ? "," : "") +
           (level == 8 ? R"({"name": "leaf"})" : R"({"template": "templates/t)" + std::to_string(level + 1) + R"(.json"})");
    Write("templates/t" + std::to_string(level) + ".json", t + "]}");
  }
  EXPECT_FALSE(Load(R"({"objects": [{"template": "templates/t0.json"}]})", err));
  EXPECT_NE(err.find("more than 50000 objects in one load"), std::string::npos) << err;

  // One copy per level grows too slowly to reach the object count, so a template that contains
  // itself is stopped by the depth limit.
  Write("templates/self.json", R"({"name": "Self", "children": [{"template": "templates/self.json"}]})");
  EXPECT_FALSE(Load(R"({"objects": [{"template": "templates/self.json"}]})", err));
  EXPECT_NE(err.find("templates nest deeper than 16 levels"), std::string::npos) << err;
}

TEST_F(DataTest, DataPathsStayInsideTheDataFolderAndReadOnlyRegularFiles) {
  // Outside the folder, by absolute path, by `..` and by a symlink; a pipe, a device, a folder
  // and an oversized file inside it. None is read, none blocks, no error quotes a file's content.
  ASSERT_EQ(::mkfifo((dir_ / "templates" / "pipe.json").c_str(), 0600), 0);
  // The link lies inside the folder but its target does not, so the check has to follow links and
  // not just compare the text of the path.
  fs::create_symlink("/etc/passwd", dir_ / "templates" / "link.json");
  // Reading this device never reaches an end, so it must be refused before any read begins.
  fs::create_symlink("/dev/zero", dir_ / "templates" / "zero.json");
  fs::create_directories(dir_ / "templates" / "folder.json");
  // One byte past the limit, the smallest size that has to be refused.
  Write("templates/huge.json", std::string(Assets::kMaxFileBytes + 1, ' '));
  // The test never creates outside.json, yet the expected error is "outside the data folder" and
  // not "cannot open file": the place of a path is judged before anything is opened. A missing
  // file inside the folder gets the plain open error.
  const struct {
    const char* path;
    const char* expect;
  } cases[] = {
      {"/etc/passwd", "outside the data folder"},
      {"../../../../../../etc/passwd", "outside the data folder"},
      {"templates/../../outside.json", "outside the data folder"},
      {"templates/link.json", "outside the data folder"},
      {"/dev/zero", "outside the data folder"},
      {"templates/zero.json", "outside the data folder"},
      {"templates/pipe.json", "not a regular file"},
      {"templates/folder.json", "not a regular file"},
      {"templates/huge.json", "larger than 8 MiB"},
      {"templates/missing.json", "cannot open file"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"template": ")") + c.path + "\"}]}", err)) << c.path;
    // The path is quoted as the data wrote it and not as resolved, so the message can be found in
    // the file that caused it.
    EXPECT_NE(err.find(std::string("objects[0].template: ") + c.path + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    // The password file normally has a line starting with "root:", so finding that here would mean
    // its content had reached the message.
    EXPECT_EQ(err.find("root:"), std::string::npos) << err;
  }
  // Asset fields of every type (clips, sprites, meshes) refuse paths that leave the folder.
  for (const char* field : {R"({"type": "AudioSource", "clip": "/etc/passwd"})", R"({"type": "Image", "sprite": "../../x.png"})",
                            R"({"type": "MeshRenderer", "mesh": "meshes/../../../x.obj"})"}) {
    // These paths sit in component fields and not in a template key, and the mesh path begins with
    // an ordinary folder before it climbs out.
    std::string err;
    EXPECT_FALSE(Load(std::string(R"({"objects": [{"name": "A", "components": [)") + field + "]}]}", err)) << field;
    EXPECT_NE(err.find("refused: outside the data folder"), std::string::npos) << err;
  }
  std::string err;
  Scene* scene = World::Get().ResetToEmptyScene("Bad");
  // A scene's name is turned into a path too, so it meets the same check.
  EXPECT_FALSE(SceneLoader::LoadScene("../../../../../../etc/passwd", *scene, err));
  EXPECT_NE(err.find("outside the data folder"), std::string::npos) << err;

  // A good file inside the folder, reached through `..` that stays inside, still loads.
  Write("templates/ok.json", R"({"name": "Ok"})");
  // The path is refused for where it ends and not for containing `..`; this one resolves to
  // templates/ok.json.
  EXPECT_TRUE(Load(R"({"objects": [{"template": "templates/../templates/ok.json"}]})", err)) << err;
}

TEST_F(DataTest, AMaterialThatCannotBeLoadedGivesWayToTheFallback) {
  // The color is fine and only the emission overflows, so a single bad number is enough to reject
  // the whole material.
  Write("materials/broken.json", R"({"color": [1, 0, 0], "emission": 1e400})");
  std::string err;
  // Unlike a bad template, a bad or missing material does not fail the scene: both objects load,
  // one naming a broken file and the other a file that was never written.
  ASSERT_TRUE(Load(R"({"objects": [{"name": "Box", "components": [
      {"type": "MeshRenderer", "mesh": "cube", "material": "materials/broken.json"},
      {"type": "DataWiring"}]},
    {"name": "Other", "components": [{"type": "MeshRenderer", "mesh": "cube", "material": "materials/none.json"}]}]})",
                   err))
      << err;
  GameObject* box = World::Get().activeScene()->FindByPath("Box");
  ASSERT_TRUE(box);
  const auto* renderer = box->GetComponent<MeshRenderer>();
  ASSERT_TRUE(renderer);
  // Compares with the shared fallback itself, so the color read before the bad number has not
  // ended up in a half-filled material.
  EXPECT_EQ(renderer->material, Material::Fallback());
}

}  // namespace
