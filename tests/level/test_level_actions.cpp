// Level actions: sliding and turning objects, delayed wake-ups, hovering decorations.
#include <gtest/gtest.h>

#include <cmath>

#include "level/hover.h"
#include "level/move_object.h"
#include "level/rotate_object.h"
#include "level/spawn_action.h"
#include "level/target_group.h"
#include "weapons/manipulate.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/fx/camera_shaker.h"
#include "world_fixture.h"

using namespace engine;
using game::Hover;
using game::MoveObject;
using game::RotateObject;
using game::SpawnAction;

namespace {

// Checks the level actions in a small in-process world built anew by each test. A test creates
// objects, sets the action's fields, calls Activate() or lets autoPlay do it, then steps the world
// with Frames() and reads transforms, sounds, shakes or active flags. A frame is 1/60 s unless a
// test passes another length, so frame counts double as times. Tests that count shakes put a
// CameraShaker in the scene before any action fires. The world, the clock and the audio system are
// shared singletons, which is why one test resets the first two between its cases.
class LevelActionTest : public gametest::WorldFixture {
 protected:
  CameraShaker* MakeShaker() {
    GameObject* cam = GameObject::Create("Camera");
    return cam->AddComponent<CameraShaker>();
  }
};

TEST_F(LevelActionTest, MoveObjectEasesAboutSixtyThreePercentInTheFirstSecondAndNeverSnaps) {
  MoveObject* door = Spawn<MoveObject>("Door", {1, 2, 3}, [](MoveObject& m) { m.offset = {0, 10, 0}; });
  Frames(30);
  EXPECT_EQ(door->transform()->position(), Vector3(1, 2, 3)) << "idle until activated";

  door->Activate();
  Frames(60);
  // Turns height into the share of the path done: start 2, length 10, so y = 8.35 is 0.635.
  const float covered = (door->transform()->position().y - 2.0f) / 10.0f;
  // Each fixed step closes 1/60 of the gap that is left, so after 60 steps (59/60)^60 = 0.365
  // remains and 0.635 is covered. One step more or less shifts this by about 0.006, which the
  // tolerance catches.
  EXPECT_NEAR(covered, 1.0f - std::pow(1.0f - 1.0f / 60.0f, 60.0f), 1e-3f);
  EXPECT_GT(covered, 0.62f);
  EXPECT_LT(covered, 0.65f);
  EXPECT_NEAR(door->transform()->position().x, 1.0f, 1e-5f);

  Frames(120);
  const float y3 = door->transform()->position().y;
  EXPECT_LT(y3, 12.0f) << "exponential easing does not reach the end in three seconds";
  // After 180 steps about 0.049 of the 10 units remains, which puts the door near 11.51, just
  // above this bound.
  EXPECT_GT(y3, 11.5f);
}

TEST_F(LevelActionTest, ActivatingAgainReplaysSoundAndShakeButKeepsThePath) {
  CameraShaker* shaker = MakeShaker();
  // The test needs the playing state of a source, not audible output.
  AudioSystem::Get().SelectBackend(AudioBackend::Null);
  // The door's sound sits on a child object; MoveObject finds it when created.
  GameObject* door = GameObject::Create("Twice");
  // Stays inactive until the speaker is attached and the fields are set, so the action wakes with
  // its setup complete.
  door->SetActive(false);
  GameObject* speaker = GameObject::Create("Speaker");
  speaker->transform()->SetParent(door->transform(), false);
  auto* sfx = speaker->AddComponent<AudioSource>();
  // Otherwise the source could already be playing when the door wakes, and the check after
  // Activate() would prove nothing.
  sfx->playOnAwake = false;
  std::string err;
  sfx->clip = AudioClip::Load("Sounds/Pop", err);
  ASSERT_TRUE(sfx->clip) << err;
  auto* twice = door->AddComponent<MoveObject>();
  twice->offset = {4, 0, 0};
  twice->magnitude = 2;
  twice->roughness = 3;
  twice->inT = 0.1f;
  twice->outT = 0.5f;
  door->SetActive(true);
  // The control: same offset, but no sound, no shake and a single activation.
  MoveObject* once = Spawn<MoveObject>("Once", {0, 0, 0}, [](MoveObject& m) { m.offset = {4, 0, 0}; });

  twice->Activate();
  once->Activate();
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_EQ(shaker->activeShakeCount(), 1) << "only the action with a magnitude shakes";
  // A third of a second, inside the first shake's 0.5 s outT, so that shake is still counted when
  // the second joins it.
  Frames(20);
  // Silences the first playback, so that a playing source after the next call can come from that
  // call alone.
  sfx->Stop();
  twice->Activate();
  EXPECT_TRUE(sfx->isPlaying()) << "the sound plays again";
  EXPECT_EQ(shaker->activeShakeCount(), 2) << "and the shake";
  // The door is already about 1.1 along x here. Taking the start again from there would move the
  // end of the path from 4 to about 5.1.
  EXPECT_EQ(twice->startPos(), Vector3(0.0f));
  Frames(40);
  EXPECT_NEAR(door->transform()->position().x, once->transform()->position().x, 1e-5f) << "the path is unchanged";
}

TEST_F(LevelActionTest, NoShakeWithZeroMagnitudeWhateverTheOtherSettings) {
  CameraShaker* shaker = MakeShaker();
  struct Case { float magnitude, roughness, inT, outT; int shakes; };
  // Zero and negative magnitudes give no shake even with roughness and fade times set; the last
  // case shows that a small positive one does.
  const Case cases[] = {{0, 10, 1, 1, 0}, {-1, 5, 0, 2, 0}, {0, 0, 0, 0, 0}, {0.5f, 1, 0, 0.2f, 1}};
  // A running total, because the cases share one shaker and no frame passes in which a shake could
  // fade.
  int expected = 0;
  for (const Case& c : cases) {
    RotateObject* r = Spawn<RotateObject>("Bridge", {0, 0, 0}, [&](RotateObject& o) {
      o.magnitude = c.magnitude;
      o.roughness = c.roughness;
      o.inT = c.inT;
      o.outT = c.outT;
    });
    r->Activate();
    expected += c.shakes;
    EXPECT_EQ(shaker->activeShakeCount(), expected) << "magnitude " << c.magnitude;
  }
}

TEST_F(LevelActionTest, AutoPlayStartsMovingAndShakingAtLevelStart) {
  CameraShaker* shaker = MakeShaker();
  MoveObject* lift = Spawn<MoveObject>("Lift", {0, 0, 0}, [](MoveObject& m) {
    m.offset = {0, 5, 0};
    m.autoPlay = true;
    m.magnitude = 1;
    m.roughness = 1;
    m.outT = 1;
  });
  // autoPlay acts in the first frame, not while the object is being created.
  EXPECT_FALSE(lift->active());
  Frames(1);
  EXPECT_TRUE(lift->active());
  EXPECT_EQ(shaker->activeShakeCount(), 1);
  Frames(1);  // the first fixed step (1/60 s frames: it falls in the second frame)
  EXPECT_GT(lift->transform()->position().y, 0.0f);
}

TEST_F(LevelActionTest, RotateObjectTurnsFromYaw300By90TowardYaw30) {
  GameObject* go = GameObject::Create("Bridge");
  go->transform()->SetRotation(Euler(0, 300, 0));
  go->SetActive(false);
  RotateObject* r = go->AddComponent<RotateObject>();
  // The target is derived from the object's rotation and this offset, so both are set before the
  // object wakes.
  r->offsetRotation = {0, 90, 0};
  go->SetActive(true);
  // 300 + 90 = 390, which is yaw 30. Comparing rotations by angle avoids the wrap at 360.
  EXPECT_LT(Angle(r->desiredRotation(), Euler(0, 30, 0)), 0.01f);

  Frames(30);
  EXPECT_LT(Angle(go->transform()->rotation(), Euler(0, 300, 0)), 0.01f) << "no self-start";
  r->Activate();
  Frames(60);
  // Halfway-ish along the short 90-degree turn, through yaw 345, never the long way round.
  const float yaw = EulerAngles(go->transform()->rotation()).y;
  // The short way crosses 0, so a valid yaw lies on either side of the wrap.
  EXPECT_TRUE(yaw > 300.0f || yaw < 30.0f) << yaw;
  // The angles to both ends add up to 90 only on the short arc: yaw 345 gives 45 + 45, while yaw
  // 200 would give 100 + 170.
  EXPECT_NEAR(Angle(go->transform()->rotation(), Euler(0, 300, 0)) + Angle(go->transform()->rotation(), Euler(0, 30, 0)),
              90.0f, 0.1f);
  Frames(600);
  EXPECT_LT(Angle(go->transform()->rotation(), Euler(0, 30, 0)), 0.05f);
}

// A quarter degree per 1/60 s frame, as tuned: 15 degrees a second at every frame rate.
TEST_F(LevelActionTest, HoverSpinsFifteenDegreesASecondAtEveryFrameRate) {
  for (const int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    // Each rate starts from an empty scene and a fresh clock, so no object or leftover fixed-step
    // time carries over from the previous one.
    World::Get().ResetToEmptyScene();
    Time::Reset();
    Hover* h = Spawn<Hover>("H", {0, 3, 0}, [](Hover&) {});
    // As many frames as the rate, each 1/rate long, make one second: 30 frames must turn 0.5
    // degrees each, 240 frames 0.0625.
    Frames(rate, 1.0f / static_cast<float>(rate));
    EXPECT_NEAR(Angle(h->transform()->rotation(), Quaternion(1, 0, 0, 0)), 15.0f, 0.05f);
  }
}

TEST_F(LevelActionTest, HoverBobsAroundItsStartHeight) {
  Hover* h = Spawn<Hover>("H", {2, 3, 4}, [](Hover&) {});
  // Start outside the possible range, so the first sample replaces both.
  float lo = 100, hi = -100;
  for (int i = 0; i < 600; ++i) {
    Frames(1);
    // Samples the height the hover aims for; the transform itself is checked afterwards with
    // looser bounds.
    const float target = h->desiredPos().y;
    lo = std::min(lo, target);
    hi = std::max(hi, target);
  }
  // The start height 3 minus a swing of 0.5. Ten seconds of samples have to include both turning
  // points.
  EXPECT_NEAR(lo, 2.5f, 0.02f);
  EXPECT_NEAR(hi, 3.5f, 0.02f);
  EXPECT_NEAR(h->transform()->position().x, 2.0f, 1e-5f);
  EXPECT_NEAR(h->transform()->position().z, 4.0f, 1e-5f);
  EXPECT_GT(h->transform()->position().y, 2.4f);
  EXPECT_LT(h->transform()->position().y, 3.6f);
}

TEST_F(LevelActionTest, SpawnActionWakesItsObjectsThroughTheDelayedCallEvenWithoutDelay) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  a->SetActive(false);
  b->SetActive(false);
  SpawnAction* now = Spawn<SpawnAction>("Now", {0, 0, 0}, [&](SpawnAction& s) {
    s.enemies = {Ref<GameObject>(a), Ref<GameObject>(nullptr)};  // a missing entry is skipped
  });
  SpawnAction* later = Spawn<SpawnAction>("Later", {0, 0, 0}, [&](SpawnAction& s) {
    s.enemies = {Ref<GameObject>(b)};
    s.delay = 1.0f;
  });
  Frames(1);
  now->Activate();
  later->Activate();
  EXPECT_FALSE(a->activeSelf()) << "not inside Activate() itself";
  // The wake-up is a pending call, looked up by the method's name, so renaming that method breaks
  // this check.
  EXPECT_TRUE(now->IsInvoking("Active"));
  Frames(1);
  EXPECT_TRUE(a->activeSelf());
  Frames(50);  // 0.85 s after the call
  EXPECT_FALSE(b->activeSelf());
  // 61 frames since the call, about 1.02 s, just past the delay of one second.
  Frames(10);
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(LevelActionTest, SpawnActionWaitsInScaledTime) {
  GameObject* a = GameObject::Create("A");
  a->SetActive(false);
  SpawnAction* s = Spawn<SpawnAction>("S", {0, 0, 0}, [&](SpawnAction& sa) {
    sa.enemies = {Ref<GameObject>(a)};
    sa.delay = 0.5f;
  });
  s->Activate();
  Time::timeScale = 0.0f;
  // Two real seconds, four times the delay, yet none of it counts while the scale is zero.
  Frames(120);
  EXPECT_FALSE(a->activeSelf());
  Time::timeScale = 1.0f;
  // 31 frames are 0.517 s, the first whole frame clearly past the 0.5 s delay.
  Frames(31);
  EXPECT_TRUE(a->activeSelf());
}

}  // namespace

namespace {

TEST_F(LevelActionTest, ATargetGroupOpensItsDoorOnceEveryTargetIsShotHiddenOnesIncluded) {
  MoveObject* door = Spawn<MoveObject>("Door", {0, 0, 0}, [](MoveObject& m) { m.offset = {0, 5, 0}; });
  GameObject* near = GameObject::Create("Near Target");
  GameObject* hidden = GameObject::Create("Hidden Target");
  hidden->SetActive(false);  // asleep until a trigger wakes it
  auto* group = Spawn<game::TargetGroup>("Group", {0, 0, 0}, [&](game::TargetGroup& g) {
    g.targets = {Ref<GameObject>(near), Ref<GameObject>(hidden)};
    // The group holds its actions by their base type, so a door that slides and one that turns can
    // be opened the same way.
    g.actions = {Ref<game::Manipulate>(door)};
    g.delay = 0.5f;
  });
  Frames(5);
  // Destroying a target is what the group counts as a shot; being inactive does not count.
  Destroy(near);
  Frames(60);
  EXPECT_EQ(group->ShotCount(), 1);
  EXPECT_FALSE(door->active()) << "a hidden target still stands";

  hidden->SetActive(true);
  Destroy(hidden);
  // 20 frames are 0.33 s, short of the 0.5 s delay; the next 20 bring it to 0.67 s.
  Frames(20);
  EXPECT_FALSE(door->active()) << "the door waits for the group's delay";
  Frames(20);
  EXPECT_TRUE(door->active());
  EXPECT_EQ(GameObject::Find("Group"), nullptr) << "the group fires once and goes";
}

}  // namespace
