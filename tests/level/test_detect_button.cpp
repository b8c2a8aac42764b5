// Pressing buttons by looking at them with real rays, and waking objects from a trigger volume.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../player/player_fixture.h"
#include "level/detect_button.h"
#include "weapons/manipulate.h"
#include "level/my_button.h"
#include "level/spawn_on_trigger.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_devices.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "weapons/crosshair.h"

namespace game::testing {
namespace {

using engine::GameObject;
using engine::Vector3;

// Stands in for whatever a button would set off: Activate just adds one, so a test can tell no
// press, one press and a repeated press apart.
class CountingAction : public Manipulate {
 public:
  int count = 0;
  void Activate() override { ++count; }
};

}  // namespace

// Sits outside the unnamed namespace, which is closed before it and reopened after; CountingAction
// is still found by its plain name from game::testing.
SB_REGISTER_COMPONENT(CountingAction, game::Manipulate) {}

namespace {

// BuildButton fills all the pointers below. They point into the current scene, so after a scene
// reset it must run again before they are used.
class DetectButtonTest : public PlayerWorld {
 protected:
  // The player on a floor looking down +Z from an eye 2.2 m up, with the button detector and a
  // crosshair; a button whose face (a thin box on the "Button" layer) is `distance` ahead of the eye.
  void BuildButton(float distance, bool withMyButton = true) {
    Build(nlohmann::json::array({Floor()}));
    GameObject* player = body()->gameObject();
    // The player is off while the detector is added, so the layer mask is set before the component
    // goes live.
    player->SetActive(false);
    detector = player->AddComponent<DetectButton>();
    detector->whatIsButton = engine::LayerMask::GetMask({"Button"});
    player->SetActive(true);

    GameObject* ui = GameObject::Create("Crosshair");
    normal = GameObject::Create("Normal");
    look = GameObject::Create("ButtonLook");
    normal->transform()->SetParent(ui->transform());
    look->transform()->SetParent(ui->transform());
    look->SetActive(false);
    // Same order here: both looks are assigned while the object is off, and the button look starts
    // hidden.
    ui->SetActive(false);
    auto* c = ui->AddComponent<Crosshair>();
    crosshair = c;
    c->crosshair = normal;
    c->button = look;
    ui->SetActive(true);

    buttonRoot = GameObject::Create("Button");
    buttonRoot->SetActive(false);
    action = GameObject::Create("Action")->AddComponent<CountingAction>();
    if (withMyButton) {
      button = buttonRoot->AddComponent<MyButton>();
      // One action in the list, so a press that takes effect raises the count by exactly one.
      button->manipulations = {engine::Ref<Manipulate>(action)};
    }
    buttonRoot->SetActive(true);
    face = GameObject::Create("Face");
    // Layer and collider are on this child while MyButton is on the parent, so the detector has to
    // get from the collider it hits to the button above it.
    face->SetLayer(Layer("Button"));
    face->transform()->SetParent(buttonRoot->transform());
    auto* box = face->AddComponent<engine::BoxCollider>();
    box->size = {1, 1, 0.02f};
    // PlaceFace measures from the camera, so the body must have come to rest first or the distance
    // would be off.
    Settle();
    PlaceFace(distance);
  }
  void PlaceFace(float distance) {
    const Vector3 eye = cam()->transform()->position();
    // The box is 0.02 thick and placed by its centre, so half of that is added: for 3.4 the centre
    // goes to 3.41 and the near side lies at 3.40.
    buttonRoot->transform()->SetPosition(eye + Vector3(0, 0, distance + 0.01f));
  }
  void PressUse() {
    // Use is down for exactly one frame, so each call is a single press.
    Press("Use");
    Frames(1);
    Release("Use");
  }

  DetectButton* detector = nullptr;
  Crosshair* crosshair = nullptr;
  MyButton* button = nullptr;
  CountingAction* action = nullptr;
  GameObject *normal = nullptr, *look = nullptr, *buttonRoot = nullptr, *face = nullptr;
};

TEST_F(DetectButtonTest, ReachIsThreeAndAHalfMetres) {
  struct Case { float distance; bool reached; };
  // 3.4 and 3.6 bracket the limit from both sides. Each case starts from an empty scene with time
  // and input reset, so no earlier button or press carries over.
  for (Case c : {Case{3.4f, true}, Case{3.6f, false}, Case{1.0f, true}}) {
    engine::World::Get().ResetToEmptyScene();
    engine::Time::Reset();
    engine::Input::Reset();
    BuildButton(c.distance);
    Frames(2);
    EXPECT_EQ(look->activeSelf(), c.reached) << c.distance;
    EXPECT_EQ(normal->activeSelf(), !c.reached) << c.distance;
    PressUse();
    Frames(1);
    EXPECT_EQ(action->count, c.reached ? 1 : 0) << c.distance;
    EXPECT_EQ(button->done(), c.reached) << c.distance;
  }
}

TEST_F(DetectButtonTest, APressActsOnLastFramesButtonSoTheFirstFrameOnItDoesNothing) {
  BuildButton(6.0f);
  Frames(2);
  ASSERT_EQ(detector->currentButton(), nullptr);
  PlaceFace(2.0f);
  PressUse();  // the crosshair reaches the button on this very frame
  EXPECT_TRUE(look->activeSelf());
  EXPECT_EQ(detector->currentButton(), button);
  EXPECT_EQ(action->count, 0);
  // The previous frame left the button as the current one, so this press finds it and counts.
  PressUse();
  EXPECT_EQ(action->count, 1);
  PressUse();
  Frames(1);
  EXPECT_EQ(action->count, 1) << "once per level";
}

TEST_F(DetectButtonTest, AButtonLayerColliderWithoutAButtonShowsTheLookButUseDoesNothing) {
  // No MyButton is added, so the look can follow the layer alone while there is nothing for Use to
  // act on.
  BuildButton(2.0f, /*withMyButton=*/false);
  Frames(2);
  EXPECT_TRUE(look->activeSelf());
  EXPECT_EQ(detector->currentButton(), nullptr);
  PressUse();
  EXPECT_EQ(action->count, 0);
  PlaceFace(8.0f);  // look away
  Frames(1);
  EXPECT_TRUE(normal->activeSelf()) << "the normal look comes back";
  EXPECT_FALSE(look->activeSelf());
}

TEST_F(DetectButtonTest, LookingAwayFromAButtonRestoresTheNormalCrosshair) {
  BuildButton(2.0f);
  Frames(2);
  ASSERT_TRUE(look->activeSelf());
  PlaceFace(5.0f);
  Frames(1);
  EXPECT_TRUE(normal->activeSelf());
  EXPECT_FALSE(look->activeSelf());
  EXPECT_EQ(detector->currentButton(), nullptr);
  PressUse();
  EXPECT_EQ(action->count, 0);
}

// Over a button the prompt names the input that uses it, as bound, on the device used last.
TEST_F(DetectButtonTest, ThePromptOverAButtonNamesTheBoundInputOfTheDeviceInHand) {
  // Device input must be up before the injected events below; Shutdown at the end pairs with it.
  engine::InputDevices::Init();
  BuildButton(2.0f);
  GameObject* promptObject = GameObject::Create("Prompt");
  promptObject->transform()->SetParent(look->transform()->parent());
  promptObject->SetActive(false);  // as the crosshair's data has it
  auto* prompt = promptObject->AddComponent<engine::Text>();
  crosshair->prompt = prompt;
  PlaceFace(8.0f);
  Frames(1);
  EXPECT_FALSE(promptObject->activeSelf()) << "no button: no prompt";
  PlaceFace(2.0f);
  Frames(1);
  ASSERT_TRUE(promptObject->activeSelf());
  EXPECT_EQ(prompt->text, "<b>E</b> · USE");
  // The cases run in order on one world, and each makes its device the one used last. Touch has no
  // key to name, so its prompt is the bare word.
  struct Case {
    const char* device;
    std::function<void()> use;
    std::string want;
  } cases[] = {
      // A pad button of no action here (B would crouch, lowering the eye under the button).
      {"pad", [] { engine::InputDevices::InjectGamepadButton(0, "dpup", true); }, "<b>X</b> · USE"},
      {"touch", [] { engine::InputDevices::InjectTouch(engine::TouchPhase::Down, 5, {10, 10}); }, "USE"},
      {"rebound key", [] {
         // A failed ASSERT in a lambda leaves only the lambda, so the prompt check in the loop
         // still runs.
         ASSERT_TRUE(engine::InputBindings::BindKey("Use", "G"));
         // W rather than G brings the keyboard back in hand without pressing Use.
         engine::InputDevices::InjectKey("W", true);
       }, "<b>G</b> · USE"},
  };
  engine::InputDevices::InjectGamepadConnected(0, true);
  for (const Case& c : cases) {
    c.use();
    Frames(2);  // at least one fixed step, where the button under the crosshair is found
    EXPECT_EQ(prompt->text, c.want) << c.device;
  }
  PlaceFace(8.0f);
  Frames(1);
  EXPECT_FALSE(promptObject->activeSelf());
  engine::InputDevices::Shutdown();
}

// Both objects are created awake; the trigger itself puts them to sleep, which the first test
// checks after one frame.
class SpawnOnTriggerTest : public PlayerWorld {
 protected:
  // A trigger volume at `where` that wakes two objects.
  SpawnOnTrigger* MakeTrigger(const Vector3& where) {
    a = GameObject::Create("A");
    b = GameObject::Create("B");
    GameObject* t = GameObject::Create("Trigger");
    t->transform()->SetPosition(where);
    t->SetActive(false);
    auto* box = t->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // Centred at (0, 2, 10) as in both tests, the volume spans z 8 to 12 and y 0 to 4, from the
    // floor up.
    box->size = {4, 4, 4};
    auto* s = t->AddComponent<SpawnOnTrigger>();
    s->toSpawn = {engine::Ref<GameObject>(a), engine::Ref<GameObject>(b)};
    t->SetActive(true);
    return s;
  }
  GameObject *a = nullptr, *b = nullptr;
};

TEST_F(SpawnOnTriggerTest, ThePlayerEnteringWakesTheObjectsAndRemovesTheTrigger) {
  Build(nlohmann::json::array({Floor()}));
  MakeTrigger({0, 2, 10});
  Frames(1);
  EXPECT_FALSE(a->activeSelf()) << "put to sleep before the first frame";
  EXPECT_FALSE(b->activeSelf());
  Settle();
  EXPECT_NE(GameObject::Find("Trigger"), nullptr);
  // Moved straight to the middle of the volume; until here the player stood outside it, as the
  // trigger's survival through Settle shows.
  body()->transform()->SetPosition({0, 1.5f, 10});
  Frames(2);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(GameObject::Find("Trigger"), nullptr);
}

TEST_F(SpawnOnTriggerTest, AnEnemyWalkingInDoesNotFireIt) {
  Build(nlohmann::json::array({Floor()}));
  MakeTrigger({0, 2, 10});
  GameObject* enemy = GameObject::Create("Enemy");
  enemy->SetLayer(Layer("Enemy"));
  enemy->transform()->SetPosition({0, 1, 6});
  enemy->SetActive(false);
  // Without gravity it keeps its height of 1, inside the volume's 0 to 4, and drifts straight
  // along z.
  enemy->AddComponent<engine::Rigidbody>()->useGravity = false;
  enemy->AddComponent<engine::BoxCollider>();
  enemy->SetActive(true);
  Frames(1);
  // From z = 6 at 5 m/s the volume's centre at z = 10 is 0.8 s away.
  enemy->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 5});
  Frames(60);
  // Without this check the test would also pass if the enemy had stopped short of the volume.
  EXPECT_GT(enemy->transform()->position().z, 10.0f) << "it went through the volume";
  EXPECT_FALSE(a->activeSelf());
  EXPECT_NE(GameObject::Find("Trigger"), nullptr);
}

}  // namespace
}  // namespace game::testing
