// Moving platforms carry the body while it touches them.
#include "level/platform_mover.h"
#include "player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

// The box is 0.5 m thick, so a centre at y = -0.25 puts its top at y = 0, the height kHalfHeight
// is measured from.
nlohmann::json Platform(const std::string& name, Vector3 pos, Vector3 travel, float speed) {
  nlohmann::json p = {{"name", name},
                      {"layer", "Ground"},
                      {"transform", {{"position", {pos.x, pos.y, pos.z}}}},
                      {"components",
                       {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                        {{"type", "BoxCollider"}, {"size", {4, 0.5, 4}}},
                        {{"type", "ChildPlayer"}}}}};
  // Speed 0 leaves the mover out: the platform stands still, or the caller appends a mover of its
  // own.
  if (speed > 0)
    p["components"].push_back({{"type", "PlatformMover"}, {"travel", {travel.x, travel.y, travel.z}}, {"speed", speed}});
  return p;
}

class ChildPlayerTest : public PlayerWorld {};

TEST_F(ChildPlayerTest, AMovingPlatformCarriesTheBody) {
  Build(nlohmann::json::array({Platform("Lift", {0, -0.25f, 0}, {10, 0, 0}, 2.0f)}), {0, kHalfHeight + 0.05f, 0});
  Settle();
  engine::Transform* lift = engine::GameObject::Find("Lift")->transform();
  ASSERT_EQ(body()->transform()->parent(), lift);
  // Measured after settling, because the lift already moves while the body lands; only changes
  // from here on count.
  const float startOffset = pos().x - lift->position().x;
  const float liftStart = lift->position().x;
  // The 10 m leg takes 5 s, so these 2 s stay on the way out as long as settling took under 3 s.
  Frames(100);  // 2 s at 2 m/s
  EXPECT_NEAR(lift->position().x - liftStart, 4.0f, 0.05f);
  EXPECT_NEAR(pos().x - lift->position().x, startOffset, 0.1f) << "rides along";
  EXPECT_NEAR(pos().y, kHalfHeight, 0.1f);
  EXPECT_TRUE(body()->grounded);
}

TEST_F(ChildPlayerTest, LeavingEitherOfTwoPlatformsDetachesTheBodyCompletely) {
  // Two still platforms side by side; the body straddles the seam.
  Build(nlohmann::json::array({Platform("A", {-2, -0.25f, 0}, {}, 0), Platform("B", {2, -0.25f, 0}, {}, 0)}),
        {0, kHalfHeight + 0.05f, 0});
  Settle();
  // Either platform may be the parent here; the test only needs there to be one.
  engine::Transform* parent = body()->transform()->parent();
  ASSERT_NE(parent, nullptr);
  // Step fully onto B: contact with A ends, and the body goes back to the scene root.
  body()->transform()->SetPosition({2.5f, kHalfHeight, 0});
  Frames(3);
  // B spans x = 0 to 4, so the body is still above it at 2.5, yet no parent may remain.
  EXPECT_EQ(body()->transform()->parent(), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Player"), body()->gameObject());
}

TEST_F(ChildPlayerTest, JumpingOffAPlatformReturnsTheBodyToTheSceneRoot) {
  Build(nlohmann::json::array({Platform("Lift", {0, -0.25f, 0}, {0, 0, 6}, 1.0f)}), {0, kHalfHeight + 0.05f, 0});
  Settle();
  ASSERT_NE(body()->transform()->parent(), nullptr);
  Press("Jump");
  Frames(10);
  EXPECT_EQ(body()->transform()->parent(), nullptr);
  // Ten frames are 0.2 s, so this needs an average climb of over 2.5 m/s.
  EXPECT_GT(pos().y, kHalfHeight + 0.5f);
}

TEST_F(ChildPlayerTest, APausingFerryHoldsAtEachEndAndCarriesTheBodyAcross) {
  // 8 m at 4 m/s with 1 s held at each end: a 6 s cycle that leaves its start at once.
  nlohmann::json ferry = Platform("Ferry", {0, -0.25f, 0}, {}, 0);
  ferry["components"].push_back({{"type", "PlatformMover"}, {"travel", {0, 0, 8}}, {"speed", 4}, {"pause", 1}});
  Build(nlohmann::json::array({ferry}), {0, kHalfHeight + 0.05f, 0});
  auto* mover = engine::GameObject::Find("Ferry")->GetComponent<PlatformMover>();
  ASSERT_NE(mover, nullptr);
  const struct {
    double t;
    float along;
  } cases[] = {{0.0, 0.0f}, {1.0, 0.5f}, {2.0, 1.0f}, {2.9, 1.0f}, {4.0, 0.5f}, {5.0, 0.0f}, {5.9, 0.0f}, {7.0, 0.5f}};
  // AlongAt gives the fraction of the travel: 2 s out, 1 s held, 2 s back, 1 s held. At 7.0 s the
  // second cycle is 1 s old, hence 0.5 again.
  for (const auto& c : cases) EXPECT_NEAR(mover->AlongAt(c.t), c.along, 1e-4f) << "at " << c.t << " s";
  mover->pause = 0.0f;
  // The cycle is now 4 s, so 2.5 s is 0.5 s into the way back: 1 - 0.25 = 0.75.
  EXPECT_NEAR(mover->AlongAt(2.5), 0.75f, 1e-4f) << "without a pause it turns straight back";
  // The frames below run this same mover, so the pause must be back before they start.
  mover->pause = 1.0f;

  // A fixed count instead of Settle, which stops after a varying number of frames: the times below
  // need 5 + 120 frames to be exactly 2.5 s.
  Frames(5);
  engine::Transform* deck = engine::GameObject::Find("Ferry")->transform();
  ASSERT_EQ(body()->transform()->parent(), deck);
  Frames(120);  // 2.5 s in: at the far end, held there
  EXPECT_NEAR(deck->position().z, 8.0f, 0.05f);
  EXPECT_GT(pos().z, 7.5f) << "the body rode across";
  // Now 2.9 s in, just before the hold ends at 3 s.
  Frames(20);
  EXPECT_NEAR(deck->position().z, 8.0f, 0.05f) << "still held";
}

}  // namespace
}  // namespace game::testing
