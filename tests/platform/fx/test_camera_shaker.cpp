/*
 * Steps a world in which a CameraShaker sits on a camera below a moving rig, and checks that shake
 * offsets stay in the camera's local pose, fade as timed and leave no trace when they end. The rig
 * is rewritten in every LateUpdate, so any leak of the shake into the parent would show. Tests
 * start a shake on the shaker, advance frames and read its offsets, while one test feeds time
 * straight to a CameraShakeInstance. The global scale is static and shared between tests, so the
 * fixture resets it on both sides.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/fx/camera_shaker.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A rig at the scene root that is placed every LateUpdate, with the camera (and its shaker) as a child.
class TestRig : public Component {
 public:
  Vector3 pos{1.0f, 2.0f, 3.0f};
  void LateUpdate() override {
    transform()->SetPosition(pos);
    // Turning with time means the camera's world pose keeps changing, so a rest pose kept in world
    // space would soon be wrong.
    transform()->SetRotation(Euler(10.0f, Time::time * 30.0f, 0.0f));
  }
};

class CameraShakerTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().ResetToEmptyScene();
    Time::Reset();
    CameraShaker::globalScale = 1.0f;
    rig = GameObject::Create("Rig");
    rigComp = rig->AddComponent<TestRig>();
    cam = GameObject::Create("Camera");
    cam->transform()->SetParent(rig->transform(), false);
    cam->transform()->SetLocalPosition(Vector3(0.0f, 0.5f, 0.0f));
    shaker = cam->AddComponent<CameraShaker>();
    // With an influence of 1 on each axis, the offsets can be compared directly with the magnitude
    // passed to a shake.
    shaker->defaultPosInfluence = Vector3(1.0f);
    shaker->defaultRotInfluence = Vector3(1.0f);
    // Lets LateUpdate place the rig at pos before a test begins.
    World::Get().Frame(kDt);
  }
  void TearDown() override {
    CameraShaker::globalScale = 1.0f;
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }
  // Largest per-axis offset (position and rotation) seen over `frames` frames.
  float MaxOffset(int frames) {
    float m = 0.0f;
    for (int i = 0; i < frames; ++i) {
      World::Get().Frame(kDt);
      for (int a = 0; a < 3; ++a)
        m = std::max({m, std::fabs(shaker->positionOffset()[a]), std::fabs(shaker->rotationOffset()[a])});
    }
    return m;
  }
  // Exact comparison is intended: the pose must be restored as it was, without rounding left over
  // from adding and removing offsets. The quaternion is the identity, with w first.
  bool CameraAtRest() const {
    return cam->transform()->localPosition() == Vector3(0.0f, 0.5f, 0.0f) &&
           cam->transform()->localRotation() == Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
  }

  GameObject* rig = nullptr;
  TestRig* rigComp = nullptr;
  GameObject* cam = nullptr;
  CameraShaker* shaker = nullptr;
};

TEST_F(CameraShakerTest, PublishesItselfAsInstance) { EXPECT_EQ(CameraShaker::Instance.get(), shaker); }

TEST_F(CameraShakerTest, OneShotStartsAndEndsAtRestAndStaysWithinItsMagnitude) {
  EXPECT_EQ(MaxOffset(10), 0.0f);
  EXPECT_TRUE(CameraAtRest());

  // The shake lives 0.25 + 0.5 = 0.75 s, or 45 frames, and the two measurements below cover 50.
  // The returned handle stays readable after the shaker has dropped the shake.
  auto s = shaker->ShakeOnce(3.0f, 4.0f, 0.25f, 0.5f);
  float peak = MaxOffset(30);  // 0.5 s: faded in, fading out
  EXPECT_GT(peak, 0.3f) << "a magnitude 3 shake should visibly move the camera";
  EXPECT_LE(peak, 3.0f);
  peak = std::max(peak, MaxOffset(20));  // past 0.75 s of life (+ slack of a frame)
  EXPECT_LE(peak, 3.0f);
  EXPECT_FALSE(s->isActive());
  EXPECT_EQ(shaker->activeShakeCount(), 0);
  EXPECT_EQ(shaker->positionOffset(), Vector3(0.0f));
  EXPECT_TRUE(CameraAtRest()) << "the camera's local pose is handed back exactly";
  EXPECT_EQ(MaxOffset(10), 0.0f);
}

TEST_F(CameraShakerTest, ShakeRidesOnTheRigWithoutDisturbingIt) {
  shaker->ShakeOnce(2.0f, 3.0f, 0.1f, 1.0f);
  for (int i = 0; i < 20; ++i) {
    World::Get().Frame(kDt);
    // The rig's own pose is exactly what the rig wrote; the shake lives in the child.
    EXPECT_EQ(rig->transform()->position(), rigComp->pos);
    // The offset is in the camera's own axes, so it is turned by the rest rotation before the
    // rig's transform is applied.
    const Vector3 expected = rig->transform()->TransformPoint(shaker->restPosition() +
                                                              shaker->restRotation() * shaker->positionOffset());
    EXPECT_LT(Magnitude(cam->transform()->position() - expected), 1e-4f);
  }
}

TEST_F(CameraShakerTest, OtherWritesToTheCameraMoveItsRestPose) {
  shaker->StartShake(1.0f, 2.0f, 0.0f);
  World::Get().Frame(kDt);
  cam->transform()->SetLocalPosition(Vector3(0.0f, 0.8f, 0.0f));  // e.g. a crouch lowering the eye
  World::Get().Frame(kDt);
  // The shaker has to tell a foreign write from its own offset. If it took the shaken position as
  // the rest pose, the value would not be exactly 0.8.
  EXPECT_EQ(shaker->restPosition(), Vector3(0.0f, 0.8f, 0.0f));
}

TEST_F(CameraShakerTest, GlobalScaleMultipliesEveryShake) {
  // A fresh generator repeats the same noise, so the same shake runs at each scale from a fresh scene.
  auto run = [&](float scale) {
    SetUp();
    // Must follow SetUp, which puts the scale back to 1.
    CameraShaker::globalScale = scale;
    shaker->ShakeOnce(4.0f, 3.0f, 0.2f, 0.2f);
    std::vector<float> xs;
    for (int i = 0; i < 15; ++i) {
      World::Get().Frame(kDt);
      xs.push_back(shaker->positionOffset().x);
    }
    return xs;
  };
  auto full = run(1.0f);
  auto half = run(0.5f);
  auto off = run(0.0f);
  float fullPeak = 0.0f;
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_NEAR(half[i], full[i] * 0.5f, 1e-5f);
    EXPECT_EQ(off[i], 0.0f);
    fullPeak = std::max(fullPeak, std::fabs(full[i]));
  }
  // Guards the comparisons above, which would also hold if the full-scale run had not moved at
  // all.
  EXPECT_GT(fullPeak, 0.1f);
  EXPECT_TRUE(CameraAtRest()) << "scale 0 leaves the camera alone";
}

TEST_F(CameraShakerTest, SustainedShakeHoldsUntilStoppedThenFadesOut) {
  auto s = shaker->StartShake(2.5f, 0.1f * 20.0f, 0.5f);
  // Sixty frames are 1 s, twice the fade-in.
  MaxOffset(60);  // faded in long ago
  EXPECT_EQ(s->state(), CameraShakeInstance::State::Sustained);
  EXPECT_GT(MaxOffset(120), 0.2f) << "still shaking after three seconds";
  EXPECT_TRUE(s->isActive());

  s->StartFadeOut(0.5f);
  World::Get().Frame(kDt);
  EXPECT_EQ(s->state(), CameraShakeInstance::State::FadingOut);
  EXPECT_LT(s->currentFade(), 1.0f);
  // With the frame above this makes 33 frames, just past the 30 that a 0.5 s fade-out takes.
  MaxOffset(32);
  EXPECT_FALSE(s->isActive());
  EXPECT_EQ(shaker->activeShakeCount(), 0);
  EXPECT_TRUE(CameraAtRest());
}

// Works the fade by hand. 0.25 of 0.5 s in gives 0.5, and another 0.25 reaches 1 and turns
// straight to fading out, as nothing sustains it. Then 0.125 of 0.25 s out gives 0.5 again, and
// 0.2 more exceeds what is left, so the shake ends and later updates return zero.
TEST(CameraShakeInstance, FadeFollowsItsTimesAndZeroTimesAreInstant) {
  CameraShakeInstance s(1.0f, 1.0f, 0.5f, 0.25f, 7);
  Vector3 r;
  s.UpdateShake(0.25f, r);
  EXPECT_NEAR(s.currentFade(), 0.5f, 1e-5f);
  s.UpdateShake(0.25f, r);
  EXPECT_NEAR(s.currentFade(), 1.0f, 1e-5f);
  EXPECT_EQ(s.state(), CameraShakeInstance::State::FadingOut);
  s.UpdateShake(0.125f, r);
  EXPECT_NEAR(s.currentFade(), 0.5f, 1e-5f);
  s.UpdateShake(0.2f, r);
  EXPECT_FALSE(s.isActive());
  EXPECT_EQ(s.UpdateShake(0.1f, r), Vector3(0.0f));

  CameraShakeInstance instant(1.0f, 1.0f, 0.0f, 0.0f, 7);
  instant.UpdateShake(kDt, r);
  EXPECT_FALSE(instant.isActive()) << "no fade-in and no fade-out: a shake of no length";
}

}  // namespace
