// Traps and breakables with real physics: the fall block's one countdown and eased drop, the
// spike trap's two seconds, and the plank that only a sword breaks into loose pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/fall_block.h"
#include "level/plank.h"
#include "level/spike_trap.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"
#include "platform/fx/camera_shaker.h"
#include "platform/physics/rigidbody.h"
#include "world_fixture.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vector3;
using nlohmann::json;

constexpr float kStep = 0.02f;  // one physics step per frame

class TrapTest : public gametest::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    engine::AudioSystem::Get().SelectBackend(engine::AudioBackend::Null);
    shaker = GameObject::Create("Camera")->AddComponent<engine::CameraShaker>();
  }
  static void Load(const json& objects) {
    std::string error;
    const json scene = {{"objects", objects}};
    ASSERT_TRUE(engine::SceneLoader::LoadSceneText(scene.dump(), "test-scene", *engine::World::Get().activeScene(), error))
        << error;
  }
  static GameObject* Find(const std::string& path) { return engine::World::Get().activeScene()->FindByPath(path); }
  // A body that touches and enters things: kinematic (placed by hand) or falling.
  static engine::Rigidbody* Probe(const std::string& name, const std::string& layer, Vector3 at, bool kinematic) {
    Load(json::array({{{"name", name},
                       {"layer", layer},
                       {"transform", {{"position", {at.x, at.y, at.z}}}},
                       {"components",
                        json::array({{{"type", "Rigidbody"}, {"isKinematic", kinematic}}, {{"type", "SphereCollider"}, {"radius", 0.3}}})}}}));
    return Find(name)->GetComponent<engine::Rigidbody>();
  }
  engine::CameraShaker* shaker = nullptr;
};

// ---- fall block --------------------------------------------------------------------------------

class FallBlockTest : public TrapTest {
 protected:
  FallBlock* Block() {
    Load(json::array({{{"template", "templates/level/fall_block.json"},
                       {"name", "Block"},
                       {"transform", {{"position", {0, -0.5, 0}}, {"scale", {6, 1, 8}}}}}}));
    return Find("Block")->GetComponent<FallBlock>();
  }
};

TEST_F(FallBlockTest, ThePlayerTouchingTwiceStartsOneCountdownAndOneShake) {
  FallBlock* block = Block();
  engine::Rigidbody* ball = Probe("Ball", "Player", {0, 0.5f, 0}, false);
  int touchedAt = -1, fellAt = -1;
  for (int i = 0; i < 200 && fellAt < 0; ++i) {
    Frames(1, kStep);
    if (touchedAt < 0 && block->done()) {
      touchedAt = i;
      EXPECT_EQ(shaker->activeShakeCount(), 1);
      EXPECT_FLOAT_EQ(shaker->shakes()[0]->magnitude, 1.0f);
      EXPECT_FLOAT_EQ(shaker->shakes()[0]->roughness, 7.0f);
    }
    if (i == touchedAt + 40) {  // 0.8 s later: lift the ball and let it land again
      ball->SetPosition({0, 1.5f, 0});
      ball->SetVelocity({0, 0, 0});
    }
    if (i == touchedAt + 70) {
      EXPECT_EQ(shaker->activeShakeCount(), 1) << "the second landing shakes nothing";
    }
    if (block->falling()) fellAt = i;
  }
  ASSERT_GE(touchedAt, 0) << "the ball landed on the block";
  // Delayed calls fire on the first frame at or after their time.
  EXPECT_NEAR(fellAt - touchedAt, 100, 1) << "the drop starts 2 s after the first touch, not the second";
  // The drop starts before a step (its delayed call runs there), so one frame of easing from rest
  // has run: barely moved.
  EXPECT_NEAR(glm::distance(block->transform()->position(), Vector3(0, -0.5f, 0)), 0.0f, 0.02f)
      << "still in place when the drop starts";
}

TEST_F(FallBlockTest, WithTheDefaultsTheBlockEasesThirtyFiveMetresDown) {
  FallBlock* block = Block();
  block->StartFall();
  // A critically damped spring from rest, smoothing time 2: the share covered after t seconds is
  // 1 - (1 + t) e^-t, a slow start that is about 60 % at t = 2.
  auto share = [](float t) { return 1.0f - (1.0f + t) * std::exp(-t); };
  Frames(5, kStep);
  EXPECT_NEAR((-0.5f - block->transform()->position().y) / 35.0f, share(0.1f), 0.002f);
  Frames(95, kStep);
  EXPECT_NEAR((-0.5f - block->transform()->position().y) / 35.0f, share(2.0f), 0.01f);
  Frames(1500, kStep);
  EXPECT_NEAR(block->transform()->position().y, -35.5f, 0.01f);
  EXPECT_NEAR(block->transform()->position().x, 0.0f, 1e-4f);
  EXPECT_EQ(block->startPos(), Vector3(0, -0.5f, 0));
}

TEST_F(FallBlockTest, AnythingButThePlayerLeavesItAlone) {
  for (const char* layer : {"Enemy", "Default", "Object"}) {
    SCOPED_TRACE(layer);
    FallBlock* block = Block();
    engine::Rigidbody* ball = Probe(std::string("Ball ") + layer, layer, {0, 0.5f, 0}, false);
    Frames(60, kStep);
    EXPECT_NEAR(ball->position().y, 0.3f, 0.02f) << "the ball rests on the block";
    EXPECT_FALSE(block->done());
    EXPECT_EQ(shaker->activeShakeCount(), 0);
    engine::Destroy(block->gameObject());
    engine::Destroy(Find(std::string("Ball ") + layer));
    Frames(1, kStep);
  }
}

// ---- spike trap --------------------------------------------------------------------------------

class SpikeTrapTest : public TrapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpikeTrapTest, AnEntryShootsTheSpikesForTwoSecondsAndLaterEntriesWait) {
  Load(json::array({{{"template", "templates/level/spike_trap.json"}, {"name", "Trap"}, {"transform", {{"position", {0, 0, 10}}}}}}));
  SpikeTrap* trap = Find("Trap")->GetComponent<SpikeTrap>();
  engine::Transform* spikes = trap->spikes.get();
  ASSERT_NE(spikes, nullptr);
  EXPECT_EQ(spikes->position(), Vector3(0, -1, 10)) << "hidden 1 m below the trap";
  engine::Rigidbody* probe = Probe("Probe", GetParam(), {0, 5, 10}, true);
  Frames(5, kStep);
  EXPECT_TRUE(trap->ready());

  probe->SetPosition({0, 1, 10});
  Frames(1, kStep);
  EXPECT_FALSE(trap->ready());
  EXPECT_EQ(spikes->position(), Vector3(0, 0, 10)) << "out at once";
  EXPECT_TRUE(trap->sfx->isPlaying());
  // Out and in again one second later: ignored, and the 2 s are not extended.
  Frames(25, kStep);
  probe->SetPosition({0, 5, 10});
  Frames(25, kStep);
  probe->SetPosition({0, 1, 10});
  Frames(48, kStep);
  EXPECT_FALSE(trap->ready());
  EXPECT_EQ(spikes->position(), Vector3(0, 0, 10));
  // 2 s after the first entry. A delayed call runs on the first frame whose clock has reached it,
  // and a hundred float frames of 0.02 s add up to a hair under 2 s: the 101st.
  Frames(3, kStep);
  EXPECT_TRUE(trap->ready());
  EXPECT_EQ(spikes->position(), Vector3(0, -1, 10));
  // Ready again: the next entry fires.
  probe->SetPosition({0, 5, 10});
  Frames(2, kStep);
  probe->SetPosition({0, 1, 10});
  Frames(1, kStep);
  EXPECT_EQ(spikes->position(), Vector3(0, 0, 10));
}

INSTANTIATE_TEST_SUITE_P(Layers, SpikeTrapTest, ::testing::Values("Player", "Enemy", "Default"));

// ---- plank -------------------------------------------------------------------------------------

class PlankTest : public TrapTest {
 protected:
  void SetUp() override {
    TrapTest::SetUp();
    token = engine::Log::AddListener([this](engine::Log::Level, const std::string& m) { lines.push_back(m); });
  }
  void TearDown() override {
    engine::Log::RemoveListener(token);
    TrapTest::TearDown();
  }
  static std::vector<GameObject*> Roots(const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* go : engine::World::Get().activeScene()->rootObjects())
      if (go->name == name && !go->IsDestroyPending()) out.push_back(go);
    return out;
  }
  int token = 0;
  std::vector<std::string> lines;
};

TEST_F(PlankTest, ASwordBurstsThePlankIntoLoosePiecesFlyingAwayFromItsFront) {
  // Facing -Z, as in Level10: its front looks at a player coming along +Z.
  Load(json::array({{{"template", "templates/level/plank.json"},
                     {"name", "Plank"},
                     {"transform", {{"position", {0, 1.9, 0}}, {"rotation", {0, 180, 0}}}}}}));
  engine::Rigidbody* body = Probe("Body", "Player", {0, 1.9f, -5}, true);
  engine::Rigidbody* sword = Probe("Blade", "Sword", {0, 1.9f, -5}, true);
  Frames(2, kStep);
  body->SetPosition({0, 1.9f, -0.7f});  // the player's body in the volume: nothing
  Frames(3, kStep);
  ASSERT_NE(Find("Plank"), nullptr);
  EXPECT_EQ(Find("Plank")->transform()->childCount(), 8);
  EXPECT_TRUE(lines.empty() || lines.back() != "yep");

  sword->SetPosition({0, 1.9f, -0.7f});
  Frames(1, kStep);
  EXPECT_EQ(Find("Plank"), nullptr) << "the plank's own object is gone";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "yep"), lines.end());
  ASSERT_EQ(Roots("PlankBreak").size(), 1u);
  EXPECT_EQ(Roots("PlankBreak")[0]->transform()->position(), Vector3(0, 1.9f, 0));
  const std::vector<GameObject*> pieces = Roots("Board");
  ASSERT_EQ(pieces.size(), 8u) << "every board is a loose piece in the level";
  Frames(1, kStep);  // the kick acts over one step: 0.02 s of up to 750 N on 1 kg
  for (GameObject* p : pieces) {
    auto* rb = p->GetComponent<engine::Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->interpolation, engine::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(p->layer(), engine::LayerMask::NameToLayer("GroundOnly"));
    const Vector3 v = rb->velocity();
    // -forward is +Z, right is -X: away from the front, to the plank's right, and up.
    EXPECT_GE(v.z, 1.0f - 0.01f);
    EXPECT_LE(v.z, 15.0f + 0.01f);
    EXPECT_LE(v.x, -1.0f + 0.01f);
    EXPECT_GE(v.x, -6.0f - 0.01f);
    EXPECT_GE(v.y, 1.0f - 0.2f - 0.01f);
    EXPECT_LE(v.y, 8.0f);
  }
}

TEST_F(PlankTest, EveryActiveDescendantBecomesAPieceOfItsOwn) {
  auto piece = [](const std::string& name, json children = json::array(), bool active = true) {
    return json{{"name", name},
                {"active", active},
                {"layer", "Object"},
                {"transform", {{"position", {0, 0, 0.5}}}},
                {"components", json::array({{{"type", "BoxCollider"}, {"size", {0.2, 0.2, 0.2}}}})},
                {"children", children}};
  };
  Load(json::array({{{"name", "Plank"},
                     {"transform", {{"position", {0, 3, 0}}}},
                     {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "Plank"}}})},
                     {"children", json::array({piece("A", json::array({piece("A1"), piece("A2")})), piece("B", json::array(), false)})}}}));
  Find("Plank")->GetComponent<Plank>()->Break();
  Frames(1, kStep);
  for (const char* name : {"A", "A1", "A2"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Roots(name).size(), 1u);
    GameObject* p = Roots(name)[0];
    EXPECT_EQ(p->transform()->parent(), nullptr);
    EXPECT_NE(p->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(p->layer(), engine::LayerMask::NameToLayer("GroundOnly"));
  }
  EXPECT_NEAR(Roots("A1")[0]->transform()->position().z, 1.0f, 1e-4f) << "detached where it was (0.5 + 0.5)";
  EXPECT_TRUE(Roots("B").empty()) << "an inactive child goes with the plank";
}

}  // namespace
}  // namespace game
