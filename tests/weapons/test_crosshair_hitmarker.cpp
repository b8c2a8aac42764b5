// The crosshair's two looks and the hit marker's pop-and-shrink timing.
#include <gtest/gtest.h>

#include <cmath>

#include "../level/world_fixture.h"
#include "platform/fx/camera_shaker.h"
#include "weapons/crosshair.h"
#include "weapons/hitmarker.h"

using namespace engine;
using game::Crosshair;
using game::CrosshairMode;
using game::Hitmarker;

namespace {

class CrosshairTest : public gametest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    root = GameObject::Create("Crosshair");
    normal = GameObject::Create("Normal");
    buttonLook = GameObject::Create("Button");
    dot = GameObject::Create("Dot");
    normal->transform()->SetParent(root->transform());
    buttonLook->transform()->SetParent(root->transform());
    dot->transform()->SetParent(normal->transform());  // a part of the normal look
    root->SetActive(false);
    c = root->AddComponent<Crosshair>();
    c->crosshair = normal;
    c->button = buttonLook;
    root->SetActive(true);
  }
  GameObject *root, *normal, *buttonLook, *dot;
  Crosshair* c;
};

TEST_F(CrosshairTest, SwitchingShowsOnlyTheLookAskedFor) {
  EXPECT_EQ(Crosshair::Instance.get(), c);
  c->ChangeCrosshair(CrosshairMode::Button);
  EXPECT_TRUE(buttonLook->activeSelf());
  EXPECT_FALSE(normal->activeSelf());
  EXPECT_TRUE(root->activeSelf()) << "the crosshair's own object stays on";

  c->ChangeCrosshair(CrosshairMode::Normal);
  EXPECT_TRUE(normal->activeSelf());
  EXPECT_FALSE(buttonLook->activeSelf());
  // Every descendant was switched off on the way, parts of a look included.
  EXPECT_FALSE(dot->activeSelf());
}

TEST_F(CrosshairTest, TheFirstSwitchToAHiddenLookShowsItWithItsParts) {
  // A part of the hidden button look is not an active object, so switching looks leaves it alone.
  GameObject* ring = GameObject::Create("Ring");
  ring->transform()->SetParent(buttonLook->transform());
  buttonLook->SetActive(false);
  ASSERT_TRUE(ring->activeSelf());
  c->ChangeCrosshair(CrosshairMode::Button);
  EXPECT_TRUE(buttonLook->activeSelf());
  EXPECT_TRUE(ring->activeSelf()) << "the button look shows whole";
  EXPECT_TRUE(ring->activeInHierarchy());
  EXPECT_FALSE(normal->activeSelf());
}

class HitmarkerTest : public gametest::WorldFixture {};

TEST_F(HitmarkerTest, StartsHiddenPopsUpThenShrinksOnTheFirstHitsSchedule) {
  GameObject* cam = GameObject::Create("Camera");
  CameraShaker* shaker = cam->AddComponent<CameraShaker>();
  GameObject* go = GameObject::Create("Hitmarker");
  go->transform()->SetLocalScale({2, 2, 2});
  Hitmarker* h = go->AddComponent<Hitmarker>();
  EXPECT_EQ(Hitmarker::Instance.get(), h);
  EXPECT_EQ(go->transform()->localScale(), Vector3(0.0f));
  EXPECT_EQ(h->maxSize(), Vector3(2.0f));

  // Frames of 5 ms; each check sits half a frame clear of the time it is about.
  const float dt = 0.005f;
  h->StartHitmarker();  // first hit at t = 0
  EXPECT_EQ(shaker->activeShakeCount(), 1);
  EXPECT_EQ(h->speed(), 40.0f);
  Frames(1, dt);
  EXPECT_NEAR(go->transform()->localScale().x, 2.0f * (1.0f - std::pow(1.0f / 3.0f, 0.3f)), 1e-4f) << "grows at rate 40";
  Frames(9, dt);  // t = 0.05: second hit
  h->StartHitmarker();
  EXPECT_EQ(shaker->activeShakeCount(), 2);
  Frames(7, dt);  // t = 0.085
  EXPECT_EQ(h->desiredScale(), Vector3(2.0f));
  Frames(2, dt);  // t = 0.095: the first hit's shrink ran, not waiting for the second's (0.14)
  EXPECT_EQ(h->desiredScale(), Vector3(0.0f));
  EXPECT_EQ(h->speed(), 40.0f);
  Frames(2, dt);  // t = 0.105: the first hit's speed change
  EXPECT_EQ(h->speed(), 25.0f);
  const float before = go->transform()->localScale().x;
  Frames(1, dt);
  EXPECT_NEAR(go->transform()->localScale().x, before * std::pow(1.0f - 25.0f / 60.0f, 60.0f * dt), 1e-4f)
      << "shrinks at rate 25";
  Frames(100, dt);
  EXPECT_LT(go->transform()->localScale().x, 1e-3f);
}

}  // namespace
