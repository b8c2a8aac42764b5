// A pressed button fires its actions once, in order, and its cap sinks.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "weapons/manipulate.h"
#include "level/my_button.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/data/registry.h"
#include "world_fixture.h"

using namespace engine;

namespace {

// One list shared by every RecordingAction, so it shows the order across different actions.
// SetUp() empties it, or labels from an earlier test would remain.
std::vector<std::string> fired;

class RecordingAction : public game::Manipulate {
 public:
  std::string label;
  void Activate() override { fired.push_back(label); }
};

}  // namespace

SB_REGISTER_COMPONENT(RecordingAction, game::Manipulate) {}

namespace {

class MyButtonTest : public gametest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    fired.clear();
  }
  RecordingAction* Action(const std::string& label) {
    GameObject* go = GameObject::Create("Action " + label);
    auto* a = go->AddComponent<RecordingAction>();
    a->label = label;
    return a;
  }
};

TEST_F(MyButtonTest, FiresItsActionsInOrderOnceAndSinksItsCap) {
  RecordingAction* a = Action("a");
  RecordingAction* b = Action("b");
  GameObject* cap = GameObject::Create("Cap");
  game::MyButton* button = Spawn<game::MyButton>("Button", {0, 1, 0}, [&](game::MyButton& m) {
    m.manipulations = {Ref<game::Manipulate>(b), Ref<game::Manipulate>(nullptr), Ref<game::Manipulate>(a)};
    m.topButton = cap;
  });
  cap->transform()->SetParent(button->transform(), false);
  cap->transform()->SetLocalPosition({0, 0.1f, 0});
  // The click sits on the cap, below the button's own object.
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  std::string err;
  auto* click = cap->AddComponent<AudioSource>();
  click->playOnAwake = false;
  click->clip = AudioClip::Load("Sounds/ButtonClick", err);
  ASSERT_TRUE(click->clip) << err;

  Frames(10);
  EXPECT_EQ(cap->transform()->localPosition(), Vector3(0, 0.1f, 0)) << "the cap waits for the press";

  button->ActivateButton();
  EXPECT_EQ(fired, (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(button->done());
  EXPECT_TRUE(click->isPlaying());
  click->Stop();
  button->ActivateButton();
  EXPECT_EQ(fired.size(), 2u) << "a used button fires nothing";
  EXPECT_FALSE(click->isPlaying()) << "and plays no sound";

  Frames(1, 0.02f);
  // One fixed step at rate 5: a 1/60 s frame would cover a twelfth of the way from 0.1 to -0.2;
  // a step of 0.02 s covers 1 - (11/12)^1.2 of it.
  EXPECT_NEAR(cap->transform()->localPosition().y, 0.1f - 0.3f * (1.0f - std::pow(11.0f / 12.0f, 1.2f)), 1e-5f);
  Frames(120);
  EXPECT_NEAR(cap->transform()->localPosition().y, -0.2f, 1e-3f);
}

}  // namespace
