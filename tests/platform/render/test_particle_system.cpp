// Particle simulation on the CPU (no GL needed).
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/particle_system.h"
#include "support/engine_fixture.h"

namespace engine {
namespace {

class Particles : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().ResetToEmptyScene();
    Time::Reset();
  }
  void TearDown() override {
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }
  ParticleSystem* Make() {
    auto* ps = GameObject::Create("FX")->AddComponent<ParticleSystem>();
    // Emission and speed start at zero so that a test sees only the particles it asks for; a life
    // of 10 s outlasts the runs that leave it unchanged.
    ps->emissionRate = 0;
    ps->startSpeed = 0;
    ps->startLifetime = 10;
    return ps;
  }
};

TEST_F(Particles, FirstBurstEmitsItsCountOnTheFirstStep) {
  ParticleSystem* ps = Make();
  ps->bursts = {{0.0f, 30}, {0.5f, 5}};
  ps->SetBurstCount(0, 12);  // as a hit resizes its blood burst after spawning the effect
  ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 12);
  // With the step above this makes 31 * 0.02 = 0.62 s, past the second burst; the first 12 are
  // still alive, so 12 + 5 = 17.
  for (int i = 0; i < 30; ++i) ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 17) << "the second burst fires once at 0.5 s";
}

TEST_F(Particles, EmissionRateTimesMultiplier) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 100;
  ps->emissionRateMultiplier = 0.5f;
  // 100 * 0.5 = 50 particles a second for 50 * 0.02 = 1 s.
  for (int i = 0; i < 50; ++i) ps->Simulate(0.02f);
  EXPECT_NEAR(ps->particleCount(), 50, 1);
  // The particles so far live for 10 s and would otherwise still be counted below.
  ps->Clear();
  ps->emissionRateMultiplier = 0;
  for (int i = 0; i < 50; ++i) ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, SpeedGravityAndVelocityOverLifetimeMoveParticles) {
  ParticleSystem* ps = Make();
  ps->transform()->SetRotation(Euler(-90, 0, 0));  // +Z turned to point up
  ps->shapeAngle = 0;
  ps->shapeRadius = 0;
  ps->startSpeed = 4;
  ps->gravityModifier = 1;
  ps->velocityOverLifetime = {2, 0, -1};
  ps->Emit(1);
  for (int i = 0; i < 50; ++i) ps->Simulate(0.02f);
  const auto& p = ps->particles().at(0);
  // The object is rotated, yet the added velocity (2, 0, -1) acts along world axes: 2 m in x and
  // -1 m in z after 1 s.
  EXPECT_NEAR(p.position.x, 2.0f, 1e-3f);
  EXPECT_NEAR(p.position.z, -1.0f, 1e-3f);
  EXPECT_NEAR(p.velocity.y, 4.0f - 9.81f, 1e-3f);
  // Exact motion gives 4 - 4.905 = -0.905 m. Steps of 0.02 s can be off by about 0.5 * 9.81 * 0.02
  // = 0.1 m, hence the wide tolerance.
  EXPECT_NEAR(p.position.y, 4.0f - 0.5f * 9.81f, 0.15f);
}

// Emitted along +Z at 2 m/s, then the object moves to (5, 0, 0) and turns to face +X: particles
// in local space go with it; world particles stay. Gravity pulls both down in the world.
TEST_F(Particles, LocalSpaceParticlesMoveWithTheObjectAndFallInTheWorld) {
  // 25 steps make 0.5 s, so the particle flies 2 * 0.5 = 1 m: to z = 1 in world space, or from x =
  // 5 to x = 6 in local space. The fall is about 1.23 m in both.
  struct Case {
    bool local;
    Vector3 expected;
  } cases[] = {{false, {0, -0.5f * 9.81f * 0.25f, 1}}, {true, {6, -0.5f * 9.81f * 0.25f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local ? "local" : "world");
    ParticleSystem* ps = Make();
    ps->localSpace = c.local;
    ps->shapeAngle = 0;
    ps->shapeRadius = 0;
    ps->startSpeed = 2;
    ps->gravityModifier = 1;
    // Emitted before the move, so that the two spaces give different results.
    ps->Emit(1);
    ps->transform()->SetPosition({5, 0, 0});
    ps->transform()->SetRotation(Euler(0, 90, 0));
    for (int i = 0; i < 25; ++i) ps->Simulate(0.02f);
    const Vector3 p = ps->WorldPosition(ps->particles().at(0));
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 0.15f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
  }
}

TEST_F(Particles, ParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->startLifetime = 0.5f;
  ps->Emit(8);
  // 24 steps reach 0.48 s, just short of the 0.5 s life; the next one reaches it.
  for (int i = 0; i < 24; ++i) ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 8);
  ps->Simulate(0.02f);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, StopActionDestroyRemovesTheObjectWhenDone) {
  ParticleSystem* ps = Make();
  ps->looping = false;
  ps->duration = 0.2f;
  ps->startLifetime = 0.6f;
  ps->bursts = {{0.0f, 10}};
  ps->stopAction = ParticleStopAction::Destroy;
  // The Ref turns false once the object is destroyed, when the plain pointer ps may no longer be
  // used.
  Ref<GameObject> go(ps->gameObject());
  // At 0.4 s emission has been over since 0.2 s, but the burst lives until 0.6 s; at 0.8 s nothing
  // is left.
  for (int i = 0; i < 20; ++i) World::Get().Frame(0.02f);
  EXPECT_TRUE(go) << "still alive while particles live";
  for (int i = 0; i < 20; ++i) World::Get().Frame(0.02f);
  EXPECT_FALSE(go);
}

TEST_F(Particles, LoopingSystemKeepsEmittingAndNeverStops) {
  ParticleSystem* ps = Make();
  ps->duration = 0.5f;
  ps->startLifetime = 0.1f;
  ps->bursts = {{0.0f, 3}};
  ps->stopAction = ParticleStopAction::Destroy;
  Ref<GameObject> go(ps->gameObject());
  int bursts = 0;
  for (int i = 0; i < 100; ++i) {
    const int before = ps->particleCount();
    World::Get().Frame(0.02f);
    // Particles live 0.1 s and bursts come 0.5 s apart, so the count is back to 0 before the next
    // burst and a rise marks exactly one.
    if (ps->particleCount() > before) ++bursts;
  }
  EXPECT_EQ(bursts, 4) << "one burst per 0.5 s cycle over 2 s";
  EXPECT_TRUE(go);
}

TEST_F(Particles, ReadFromSceneData) {
  std::string error;
  Scene* scene = World::Get().activeScene();
  ASSERT_TRUE(SceneLoader::LoadSceneText(R"({"objects": [{"name": "Smoke", "components": [{"type": "ParticleSystem",
      "emissionRate": 0, "bursts": [{"time": 0, "count": 7}, 3], "stopAction": "destroy", "looping": false,
      "velocityOverLifetime": [1, 0, 2]}]}]})", "test", *scene, error)) << error;
  std::string bad;
  // An unknown stopAction must fail the load, and the error must name the key.
  EXPECT_FALSE(SceneLoader::LoadSceneText(R"({"objects": [{"name": "S", "components": [{"type": "ParticleSystem",
      "stopAction": "explode"}]}]})", "test", *scene, bad));
  EXPECT_NE(bad.find("stopAction"), std::string::npos) << bad;
}

}  // namespace
}  // namespace engine
