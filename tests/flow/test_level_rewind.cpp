// The level rewind on real physics: the player is pulled back to the spawn point under the rewind
// effect while the registered enemies are rebuilt; and the effect's own easing rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "../player/player_fixture.h"
#include "flow/game_manager.h"
#include "flow/pp_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/data/assets.h"
#include "platform/data/registry.h"
#include "platform/render/post_process_profile.h"

namespace game {

// A stand-in gunman: registers itself with the manager before its first frame, as the shooting
// enemies do.
class RewindTestGunman : public engine::Component {
 public:
  void Start() override {
    if (GameManager* gm = GameManager::Instance.get()) gm->AddEnemy(gameObject());
  }
};
SB_REGISTER_COMPONENT(RewindTestGunman, engine::Component) {}

namespace testing {
namespace {

using engine::GameObject;
using engine::Vector3;

const Vector3 kSpawn{0.0f, 1.6f, 0.0f};

class LevelRewindTest : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    nlohmann::json geometry = nlohmann::json::array(
        {Floor(),
         {{"name", "Spawn"}, {"transform", {{"position", {kSpawn.x, kSpawn.y, kSpawn.z}}}}},
         {{"name", "Symbol"}, {"active", false}},
         {{"name", "PPController"}, {"components", {{{"type", "PPController"}, {"pp", "postprocess/Level.json"}}}}},
         {{"name", "GameManager"},
          {"components", {{{"type", "GameManager"}, {"spawnPos", "Spawn"}, {"rewindSymbol", "Symbol"}}}}}});
    Build(geometry);
    std::string error;
    gm()->enemy = engine::Template::FromText(R"({"name": "Gunman", "components": [{"type": "RewindTestGunman"}]})",
                                             "test gunman", error);
    ASSERT_TRUE(gm()->enemy) << error;
    Settle();
    symbol = engine::World::Get().activeScene()->FindByPath("Symbol");  // inactive: not found by name
    ASSERT_NE(symbol, nullptr);
  }

  GameManager* gm() const { return GameManager::Instance.get(); }
  engine::PostProcessProfile& profile() const { return *PPController::Instance->pp; }
  float Distance() const { return engine::Magnitude(body()->transform()->position() - kSpawn); }
  // Puts the body at `p` at rest.
  void PlaceAt(const Vector3& p) {
    body()->transform()->SetPosition(p);
    rb()->SetVelocity(Vector3(0.0f));
  }
  // Gunmen placed in the level, registered on their first frame.
  void PlaceGunmen(std::initializer_list<Vector3> places) {
    for (const Vector3& p : places) engine::Instantiate(gm()->enemy, p, engine::Euler(0, 45, 0));
    Frames(1);
  }
  static int Count(const std::string& name) {
    int n = 0;
    for (GameObject* go : engine::AllLoadedObjects(true))
      if (go->name == name && !go->IsDestroyPending()) ++n;
    return n;
  }
  // Frames until the rewind ends (at most `limit`); the number of frames it took.
  int RunRewind(int limit = 1000) {
    int frames = 0;
    while (gm()->isRewinding && frames < limit) {
      Frames(1);
      ++frames;
    }
    return frames;
  }

  GameObject* symbol = nullptr;
};

TEST_F(LevelRewindTest, WithNoRegisteredEnemiesThePlayerIsPulledBackUnderTheEffectAndNothingIsBuilt) {
  PlaceAt({3.0f, 1.5f, 12.0f});
  rb()->SetVelocity({0.0f, 0.0f, 15.0f});
  const size_t objects = engine::AllLoadedObjects(true).size();
  gm()->StartRewind();
  EXPECT_TRUE(gm()->isRewinding);
  EXPECT_EQ(gm()->t, 0.0f);
  EXPECT_FALSE(rb()->useGravity);
  EXPECT_EQ(rb()->velocity(), Vector3(0.0f));
  EXPECT_TRUE(symbol->activeSelf());
  EXPECT_TRUE(profile().chromaticAberration.enabled);
  EXPECT_TRUE(profile().lensDistortion.enabled);
  EXPECT_TRUE(gm()->enemies.empty());
  EXPECT_TRUE(gm()->positions.empty());

  Frames(15);
  ASSERT_TRUE(gm()->isRewinding);
  EXPECT_LT(profile().colorGrading.saturation, -40.0f) << "the picture goes grey";
  EXPECT_GT(profile().chromaticAberration.intensity, 0.4f);
  EXPECT_LT(profile().lensDistortion.intensity, -60.0f);
  EXPECT_LT(Distance(), 12.3f);

  // A pause freezes the pull where it is.
  engine::Time::timeScale = 0.0f;
  const Vector3 paused = body()->transform()->position();
  const float t = gm()->t;
  Frames(20);
  EXPECT_EQ(body()->transform()->position(), paused);
  EXPECT_EQ(gm()->t, t);
  engine::Time::timeScale = 1.0f;

  const int frames = RunRewind();
  EXPECT_FALSE(gm()->isRewinding) << "arrived within " << frames << " more frames";
  EXPECT_LT(Distance(), 0.1f);
  EXPECT_TRUE(rb()->useGravity);
  EXPECT_EQ(gm()->t, 1.0f);
  EXPECT_FALSE(symbol->activeSelf());
  EXPECT_FALSE(profile().chromaticAberration.enabled);
  EXPECT_FALSE(profile().lensDistortion.enabled);
  EXPECT_EQ(profile().colorGrading.saturation, 0.0f);
  EXPECT_TRUE(gm()->enemies.empty());
  EXPECT_TRUE(gm()->positions.empty());
  EXPECT_EQ(engine::AllLoadedObjects(true).size(), objects) << "nothing destroyed, nothing made";
  EXPECT_TRUE(gm()->playing) << "a rewind does not end the level";

  Settle();
  EXPECT_NEAR(body()->transform()->position().x, 0.0f, 0.1f);
  EXPECT_NEAR(body()->transform()->position().z, 0.0f, 0.1f);
}

TEST_F(LevelRewindTest, TwoRewindsInARowRestartThePullAndLeaveOneCopyPerStartPosition) {
  const Vector3 a{5.0f, 1.0f, 20.0f}, b{-4.0f, 1.0f, 30.0f};
  PlaceGunmen({a, b});
  ASSERT_EQ(gm()->enemies.size(), 2u);
  ASSERT_EQ(gm()->positions.size(), 2u);
  const engine::Ref<GameObject> original(gm()->enemies[0].get());  // held before the original is freed

  PlaceAt({0.0f, 1.5f, 40.0f});
  gm()->StartRewind();
  Frames(1);  // the originals go at the end of the frame; the copies register before their first frame
  EXPECT_FALSE(gm()->enemies.empty());
  EXPECT_EQ(Count("Gunman"), 2);
  EXPECT_FALSE(original) << "the original was destroyed";
  ASSERT_EQ(gm()->positions.size(), 2u);
  EXPECT_EQ(gm()->positions[0], a);
  EXPECT_EQ(gm()->positions[1], b);
  EXPECT_EQ(gm()->enemies.size(), 4u) << "each copy stands in the registry twice";
  for (const auto& e : gm()->enemies) {
    ASSERT_TRUE(e);
    EXPECT_EQ(e->transform()->rotation(), engine::Quaternion(1, 0, 0, 0)) << "copies stand unturned";
  }

  Frames(30);
  ASSERT_TRUE(gm()->isRewinding);
  const float midway = Distance();
  EXPECT_GT(gm()->t, 0.1f);
  gm()->StartRewind();  // the second pickup
  EXPECT_EQ(gm()->t, 0.0f) << "the pull starts over";
  Frames(1);
  EXPECT_NEAR(Distance(), midway, 1e-3f) << "at t = 0 the first frame does not move the player";
  EXPECT_EQ(Count("Gunman"), 2) << "rebuilt again, one copy per start position";
  EXPECT_EQ(gm()->positions.size(), 2u);

  RunRewind();
  EXPECT_LT(Distance(), 0.1f);
  gm()->StartRewind();  // a third, at the spawn point
  Frames(1);
  EXPECT_EQ(Count("Gunman"), 2) << "a copy listed twice is destroyed once";
}

// The distance test runs after the move of each frame: the rewind ends on the first frame that
// finds the player within 0.1 of the spawn point, and not a frame sooner.
TEST_F(LevelRewindTest, TheRewindEndsOnTheFirstFrameWithinTheThreshold) {
  struct Case {
    Vector3 offset;
    bool endsAtOnce;
  };
  for (const Case& c : {Case{{0.0f, 0.0f, 0.0f}, true}, Case{{0.06f, 0.0f, 0.05f}, true},
                        Case{{0.0f, 0.0f, 0.1001f}, false}, Case{{0.3f, 0.0f, 0.0f}, false},
                        Case{{0.0f, 0.4f, 6.0f}, false}}) {
    PlaceAt(kSpawn + c.offset);
    Frames(1);
    PlaceAt(kSpawn + c.offset);
    gm()->StartRewind();
    int frame = 0;
    bool within = false;
    while (!within && frame < 600) {
      const float before = gm()->t;
      Frames(1);
      ++frame;
      within = Distance() < 0.1f;
      EXPECT_EQ(gm()->isRewinding, !within) << "offset z " << c.offset.z << " frame " << frame;
      if (gm()->isRewinding) {
        EXPECT_NEAR(gm()->t, before + kStep * GameManager::kRewindRate, 1e-5f);
      }
    }
    EXPECT_TRUE(within);
    EXPECT_EQ(frame == 1, c.endsAtOnce) << "offset " << c.offset.x << ", " << c.offset.y << ", " << c.offset.z;
    // An instant end leaves the picture as it was: no grey creeping in afterwards.
    Frames(30);
    EXPECT_EQ(profile().colorGrading.saturation, 0.0f);
    EXPECT_FALSE(profile().lensDistortion.enabled);
  }
}

// ---- the screen effect on its own --------------------------------------------------------------

class PPControllerTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    engine::GameObject* go = engine::GameObject::Create("PP");
    go->SetActive(false);
    fx = go->AddComponent<PPController>();
    std::string error;
    profile = engine::PostProcessProfile::Load("postprocess/Level.json", error);
    ASSERT_TRUE(profile) << error;
    fx->pp = profile;
    go->SetActive(true);
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(1.0f / 60.0f);
  }
  // The test's own hold on the shared profile: it outlives the controller, which a scene load frees.
  engine::PostProcessProfile& p() const { return *profile; }
  std::shared_ptr<engine::PostProcessProfile> profile;
  PPController* fx = nullptr;
};

TEST_F(PPControllerTest, TargetsFollowTheProgressAndAllThreeEaseTogether) {
  fx->StartRewind();
  EXPECT_TRUE(p().chromaticAberration.enabled && p().lensDistortion.enabled);
  fx->UpdateFx(0.25f);
  EXPECT_FLOAT_EQ(fx->desiredSaturation, -75.0f);
  EXPECT_FLOAT_EQ(fx->desiredChroma, 0.75f);
  EXPECT_FLOAT_EQ(fx->desiredDistortion, -112.5f);
  Frames(1);
  const float k = 6.0f / 60.0f;
  EXPECT_NEAR(p().colorGrading.saturation, -75.0f * k, 1e-3f);
  EXPECT_NEAR(p().chromaticAberration.intensity, 0.75f * k, 1e-5f);
  EXPECT_NEAR(p().lensDistortion.intensity, -112.5f * k, 1e-3f);
  Frames(120);
  EXPECT_NEAR(p().colorGrading.saturation, -75.0f, 0.1f);
  EXPECT_NEAR(p().chromaticAberration.intensity, 0.75f, 0.01f);
  EXPECT_NEAR(p().lensDistortion.intensity, -112.5f, 0.2f);
}

TEST_F(PPControllerTest, ASettledSaturationHoldsTheOtherTwoWhereTheyAre) {
  fx->StartRewind();
  fx->UpdateFx(0.0f);
  Frames(200);
  ASSERT_NEAR(p().colorGrading.saturation, -100.0f, 0.1f);
  const float chroma = p().chromaticAberration.intensity, lens = p().lensDistortion.intensity;
  fx->desiredChroma = 0.2f;
  fx->desiredDistortion = 10.0f;
  Frames(30);
  EXPECT_EQ(p().chromaticAberration.intensity, chroma);
  EXPECT_EQ(p().lensDistortion.intensity, lens);
}

TEST_F(PPControllerTest, StopSnapsTheSaturationMidEaseAndDestructionLeavesTheProfileIdle) {
  fx->StartRewind();
  fx->UpdateFx(0.0f);
  Frames(3);
  ASSERT_LT(p().colorGrading.saturation, -5.0f);
  ASSERT_GT(p().colorGrading.saturation, -90.0f);
  fx->StopRewind();
  EXPECT_EQ(p().colorGrading.saturation, 0.0f);
  EXPECT_FALSE(p().chromaticAberration.enabled || p().lensDistortion.enabled);
  Frames(10);
  EXPECT_EQ(p().colorGrading.saturation, 0.0f) << "nothing eases back toward grey";

  // Switched on outside a rewind (a sword block) the effects stay on until a scene unloads.
  fx->StartRewind();
  fx->UpdateFx(0.5f);
  Frames(5);
  engine::World::Get().LoadSceneNow("Menu", 0);
  EXPECT_FALSE(PPController::Instance);
  EXPECT_EQ(p().colorGrading.saturation, 0.0f);
  EXPECT_FALSE(p().chromaticAberration.enabled || p().lensDistortion.enabled);
}


// The pull runs in the fixed step: it brings the player back on the same step, along the same
// way, at every frame rate.
TEST_F(LevelRewindTest, ThePullEndsOnTheSameStepAtEveryFrameRate) {
  std::vector<double> arrived;
  for (const int rate : {30, 60, 144, 240}) {
    SCOPED_TRACE(rate);
    PlaceAt({3.0f, 1.5f, 12.0f});
    Frames(2);
    gm()->StartRewind();
    const double start = engine::Time::time;
    double halfway = -1.0, end = -1.0;
    for (int i = 0; i < rate * 10 && end < 0.0; ++i) {
      Frames(1, 1.0f / static_cast<float>(rate));
      if (halfway < 0.0 && Distance() < 6.0f) halfway = engine::Time::time - start;
      if (!gm()->isRewinding) end = engine::Time::time - start;
    }
    ASSERT_GT(end, 0.0) << "the pull ended";
    arrived.push_back(end);
    // At 60 fps half the way takes about 22 frames; a fraction taken per frame at 240 fps would
    // take half as long.
    EXPECT_NEAR(halfway, 0.39, 1.0 / 30.0) << "at 60 fps' pace, not the frame count's";
  }
  // Seen at the frames: the same step ends it, each rate sees it within one of its frames.
  for (size_t i = 1; i < arrived.size(); ++i) EXPECT_NEAR(arrived[i], arrived[0], 1.0 / 30.0 + 1e-6);
}

}  // namespace
}  // namespace testing
}  // namespace game
