// Ghosts in the shipped Level0, in-process with the real player and physics: the best finish keeps
// its path and a slower one does not, the ghost runs the recorded path within a centimetre at
// other frame rates, unusable files are ignored with one log line, a restart keeps the ghost,
// nothing collides with it, and the setting hides it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "flow/game_manager.h"
#include "flow/game_state.h"
#include "flow/ghost.h"
#include "flow/ghost_recorder.h"
#include "flow/ghost_store.h"
#include "flow/settings.h"
#include "flow/timer.h"
#include "flow_fixture.h"
#include "platform/core/layers.h"
#include "platform/core/stored_file.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "player/player_movement.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

class GhostTest : public FlowTest {
 protected:
  static engine::Rigidbody* Body() { return PlayerMovement::Instance->rb; }
  static engine::Transform* BodyTransform() { return PlayerMovement::Instance->transform(); }
  static engine::Vector3 GhostPosition() { return Ghost::Instance->transform()->position(); }
  // Puts the body beside Level0's gold gate (it stands across the last stretch, facing -X, at
  // x = 62, z = 222) after `wait` frames and strafes into it (the view faces +Z).
  static void FinishAfter(int wait) {
    Frames(wait);
    BodyTransform()->SetPosition({57, 1.6f, 222});
    Body()->SetVelocity(engine::Vector3(0.0f));
    engine::Input::Source("test").SetAxis("Horizontal", 1.0f);
    for (int i = 0; i < 120 && GameManager::Instance->playing; ++i) Frames(1);
    engine::Input::Source("test").SetAxis("Horizontal", 0.0f);
    Frames(1);
    ASSERT_FALSE(GameManager::Instance->playing) << "the finish was not reached";
  }
  static std::string StoredBytes() {
    std::string bytes;
    engine::StoredFile::Read(GhostStore::FileName("Level0"), bytes);
    return bytes;
  }
  static GhostRecording StoredGhost() {
    GhostRecording r;
    std::string why;
    EXPECT_EQ(GhostStore::Load("Level0", r, why), GhostStore::Result::Loaded) << why;
    return r;
  }
  static void Store(const std::string& bytes) {
    std::string error;
    ASSERT_TRUE(engine::StoredFile::Write(GhostStore::FileName("Level0"), bytes, error)) << error;
  }
  int LinesWith(const std::string& part) const {
    int n = 0;
    for (const auto& l : log) n += l.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(GhostTest, TheBestFinishKeepsItsPathASlowerOneDoesNotAndARestartKeepsTheGhost) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  EXPECT_FALSE(Ghost::Instance->hasGhost());
  EXPECT_FALSE(Ghost::Instance->visible());
  FinishAfter(30);
  EXPECT_TRUE(GhostRecorder::Instance->stored());
  const GhostRecording first = StoredGhost();
  EXPECT_EQ(first.runTime, Timer::Instance->timer);
  EXPECT_EQ(first.level, "Level0");
  // The path ends where the body stopped at the gate.
  EXPECT_LT(engine::Magnitude(first.samples.back().position - Body()->position()), 1e-4f);
  EXPECT_TRUE(fs::exists(fs::path(prefsDir) / "ghosts" / "Level0.ghost"));

  // The next start of the level shows it from the first frame, and so does a restart (the
  // "Restart" control) in the middle of that run.
  const std::string bytes = StoredBytes();
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  ASSERT_TRUE(Ghost::Instance->hasGhost());
  EXPECT_TRUE(Ghost::Instance->visible());
  EXPECT_LT(engine::Magnitude(GhostPosition() - first.samples.front().position), 0.01f);
  Frames(20);
  Tap("Restart");
  ASSERT_LT(Timer::Instance->timer, 0.05f) << "the level was built again";
  EXPECT_TRUE(Ghost::Instance->hasGhost());
  EXPECT_TRUE(Ghost::Instance->visible());
  EXPECT_LT(Ghost::Instance->Place(), 2.0) << "from the start of the run";
  EXPECT_EQ(StoredBytes(), bytes);

  // A slower finish leaves the ghost as it was.
  FinishAfter(90);
  EXPECT_GT(Timer::Instance->timer, first.runTime);
  EXPECT_FALSE(GhostRecorder::Instance->stored());
  EXPECT_EQ(StoredBytes(), bytes);

  // A faster one replaces it: the stored ghost made slow on purpose.
  GhostRecording slow = first;
  slow.runTime = 500.0f;
  Store(EncodeGhost(slow));
  ASSERT_TRUE(Load("Level0"));
  FinishAfter(10);
  EXPECT_TRUE(GhostRecorder::Instance->stored());
  EXPECT_EQ(StoredGhost().runTime, Timer::Instance->timer);

  // A death keeps nothing, however slow the stored ghost.
  slow = StoredGhost();
  slow.runTime = 500.0f;
  Store(EncodeGhost(slow));
  ASSERT_TRUE(Load("Level0"));
  Frames(10);
  GameManager::Instance->PlayerDied();
  Frames(2);
  EXPECT_TRUE(GhostRecorder::Instance->ended());
  EXPECT_FALSE(GhostRecorder::Instance->stored());
  EXPECT_EQ(StoredGhost().runTime, 500.0f);
}

TEST_F(GhostTest, TheGhostRunsTheRecordedPathWithinACentimetreAtOtherFrameRates) {
  ASSERT_TRUE(Load("Level0"));
  // Run right of the pickup, jump, turn, then slide.
  engine::Input::Source("test").SetAxis("Vertical", 1.0f);
  engine::Input::Source("test").SetAxis("Horizontal", 0.35f);
  constexpr int kFrames = 150;
  std::vector<engine::Vector3> shown;
  for (int i = 0; i < kFrames + 30; ++i) {
    engine::Input::Source("test").SetAxis("Mouse X", i > 60 && i < 90 ? 2.0f : 0.0f);
    if (i == 40) engine::Input::Source("test").Press("Jump");
    if (i == 44) engine::Input::Source("test").Release("Jump");
    if (i == kFrames) engine::Input::Source("test").Press("Crouch");
    Frames(1);
    shown.push_back(BodyTransform()->position());
  }
  EXPECT_GT(engine::Magnitude(shown[kFrames] - shown[0]), 10.0f) << "the run went somewhere";
  EXPECT_GT(shown[60].y - shown[30].y, 0.5f) << "the jump is in it";
  const GhostRecording recording = GhostRecorder::Instance->recording();
  engine::Input::Source("test").Release("Crouch");
  engine::Input::Source("test").SetAxis("Vertical", 0.0f);
  engine::Input::Source("test").SetAxis("Horizontal", 0.0f);

  // The same frame rate, then 144 and 50 frames a second: compared at the moments both have.
  const struct {
    float dt;
    int framesPerShown;  // this rate's frames per recorded frame...
    int shownPerCompare; // ...every this many recorded frames
  } rates[] = {{1.0f / 60.0f, 1, 1}, {1.0f / 144.0f, 12, 5}, {1.0f / 50.0f, 5, 6}};
  for (const auto& rate : rates) {
    SCOPED_TRACE(1.0f / rate.dt);
    // The physics clock's leftover carries over scene loads; each run starts from none, as the
    // recorded one did, so the steps fall at the same moments.
    sbtest::ResetEngine();
    ASSERT_TRUE(Load("Level0"));
    Ghost::Instance->Run(recording);
    float worst = 0.0f;
    int compared = 0;
    for (int shownFrame = rate.shownPerCompare; shownFrame <= kFrames; shownFrame += rate.shownPerCompare) {
      Frames(rate.framesPerShown, rate.dt);
      worst = std::max(worst, engine::Magnitude(GhostPosition() - shown[static_cast<size_t>(shownFrame - 1)]));
      ++compared;
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_GT(compared, 20);
  }

  // Sliding, the ghost's body is as low as the player's was.
  sbtest::ResetEngine();
  ASSERT_TRUE(Load("Level0"));
  Ghost::Instance->Run(recording);
  Frames(kFrames + 25);
  EXPECT_NEAR(Ghost::Instance->body->localScale().y, PlayerMovement::crouchScale.y, 0.01f);
}

TEST_F(GhostTest, AGhostFileThatCannotBeUsedIsIgnoredWithOneLogLineAndTheNextBestReplacesIt) {
  GhostRecording other;
  other.level = "Level5";
  other.runTime = 3.0f;
  other.samples.resize(20);
  GhostRecording good = other;
  good.level = "Level0";
  std::string versioned = EncodeGhost(good);
  versioned[4] = 7;
  std::string changed = EncodeGhost(good);
  changed[40] ^= 0x10;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"truncated", EncodeGhost(good).substr(0, 60)},
      {"another level's", EncodeGhost(other)},
      {"another version", versioned},
      {"a bad checksum", changed},
      {"another kind of file", "{\"not\": \"a ghost\"}"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.bytes);
    log.clear();
    ASSERT_TRUE(Load("Level0"));
    Frames(3);
    EXPECT_FALSE(Ghost::Instance->hasGhost());
    EXPECT_FALSE(Ghost::Instance->visible());
    EXPECT_EQ(LinesWith("Ghost: ghosts/Level0.ghost is ignored"), 1);
    EXPECT_EQ(LinesWith("Ghost"), 1) << "nothing else about it";
  }
  // The next finish writes a usable ghost over the last of them.
  FinishAfter(5);
  EXPECT_TRUE(GhostRecorder::Instance->stored());
  EXPECT_EQ(StoredGhost().level, "Level0");
}

TEST_F(GhostTest, NothingCollidesWithTheGhostAndTheSettingHidesIt) {
  ASSERT_TRUE(Load("Level0"));
  Frames(1);
  const engine::Vector3 start = Body()->position();
  GhostRecording standing;
  standing.level = "Level0";
  standing.runTime = 5.0f;
  GhostSample s;
  s.position = start + engine::Vector3(0, 0, 6);
  s.height = 1.5f;
  standing.samples.assign(250, s);
  Ghost::Instance->Run(standing);
  Frames(1);
  ASSERT_TRUE(Ghost::Instance->visible());
  engine::GameObject* ghost = Ghost::Instance->gameObject();
  EXPECT_EQ(Ghost::Instance->body->gameObject()->layer(), engine::LayerMask::NameToLayer("Ghost"));
  EXPECT_TRUE(ghost->GetComponentsInChildren<engine::Collider>(true).empty());

  // A ray along the way finds nothing of it; the player runs straight through it.
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(start, {0, 0, 1}, 12.0f, engine::Physics::AllLayers))
    EXPECT_GT(hit.distance, 7.0f) << hit.transform->gameObject()->name;
  engine::Input::Source("test").SetAxis("Vertical", 1.0f);
  Frames(90);
  engine::Input::Source("test").SetAxis("Vertical", 0.0f);
  EXPECT_GT(Body()->position().z, s.position.z + 3.0f);
  EXPECT_NEAR(Body()->position().x, start.x, 0.2f);
  EXPECT_TRUE(GameManager::Instance->playing);

  // Switched off on the settings screen (from the pause menu): hidden at once, and still hidden
  // at the next start of the level.
  auto* screen = Find("Level Flow/Canvas/Settings Screen")->GetComponent<Settings>();
  screen->OpenScreen();
  Frames(1);
  EXPECT_TRUE(screen->ghostBtn->enabled()) << "on by default";
  Find("Level Flow/Canvas/Settings Screen/Game/Ghost/Toggle")->GetComponent<engine::Button>()->Press();
  EXPECT_FALSE(Ghost::Instance->visible());
  EXPECT_FALSE(screen->ghostBtn->enabled());
  EXPECT_EQ(engine::Prefs::GetString("ghost"), "off");
  Store(EncodeGhost(standing));
  ASSERT_TRUE(Load("Level0"));
  Frames(2);
  EXPECT_TRUE(Ghost::Instance->hasGhost());
  EXPECT_FALSE(Ghost::Instance->visible());
  GameState::Instance->SetGhost(true);
  EXPECT_TRUE(Ghost::Instance->visible());
  EXPECT_LT(engine::Magnitude(GhostPosition() - s.position), 1e-4f);
}

}  // namespace
}  // namespace game::testing
