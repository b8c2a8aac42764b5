// A crawl hole: a lintel 2.5 m over the floor, 1 m deep, that a standing body (3 m) cannot pass and
// a crouch-slide can. A player who stops under it, turns or crouches there must get out again
// with W alone or with crouch held, at any frame rate.
#include <algorithm>
#include <string>

#include "../player/player_fixture.h"

namespace game::testing {
namespace {

using engine::Vector3;

class CrawlHole : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    nlohmann::json geo = nlohmann::json::array();
    geo.push_back(Floor());
    // The lintel from y = 2.5 up, z = 20 ... 21, across x = -1.5 ... 1.5; walls either side.
    geo.push_back(Box("Lintel", {0, 5.25f, 20.5f}, {3, 5.5f, 1}));
    geo.push_back(Box("Side West", {-2.5f, 4, 20.5f}, {2, 8, 1}));
    geo.push_back(Box("Side East", {2.5f, 4, 20.5f}, {2, 8, 1}));
    Build(geo);
    Settle();
  }
};

TEST_F(CrawlHole, ASlideThatStopsUnderTheLintelWalksOutWithOrWithoutCrouch) {
  struct Case {
    float z;
    float dt;
    bool crouchHeld;
  } cases[] = {{19.8f, 0.02f, false}, {20.1f, 1.0f / 30, false}, {20.5f, 1.0f / 60, true}, {20.5f, 1.0f / 144, false},
               {20.9f, 1.0f / 240, true},  {20.3f, 1.0f / 120, true},  {20.9f, 0.02f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("z " + std::to_string(c.z) + " dt " + std::to_string(c.dt) + (c.crouchHeld ? " C+W" : " W"));
    SetUp();
    Press("Crouch");
    Frames(3, c.dt);
    rb()->SetPosition({0, 1.05f, c.z});
    rb()->SetVelocity(Vector3(0.0f));
    Frames(static_cast<int>(0.5f / c.dt), c.dt);
    ASSERT_NEAR(pos().z, c.z, 0.05f) << "the body rests under the lintel";
    if (!c.crouchHeld) Release("Crouch");
    Axis("Vertical", 1);
    float t = 0.0f, lowest = pos().y;
    while (pos().z < 21.6f && t < 2.0f) {
      Frames(1, c.dt);
      t += c.dt;
      lowest = std::min(lowest, pos().y);
    }
    EXPECT_GT(pos().z, 21.6f) << "out of the hole";
    EXPECT_LT(t, 1.5f);
    EXPECT_GT(lowest, 1.0f) << "never pressed into the floor";
    if (!c.crouchHeld) {
      Frames(static_cast<int>(0.3f / c.dt), c.dt);
      EXPECT_GT(pos().y, 1.4f) << "stood up once clear of the lintel";
    }
    Release("Crouch");
    Axis("Vertical", 0);
    TearDown();
  }
}

// Letting go of crouch while turned along the hole used to grow the body into the lintel, lodged
// between it and the floor; W then held it for good. Now it stays low, walks to the side as
// steered, and turned back it leaves.
TEST_F(CrawlHole, TurnedInTheHoleTheBodyStaysLowAndLeavesWhenTurnedBack) {
  for (float dt : {0.02f, 1.0f / 144}) {
    SCOPED_TRACE(dt);
    SetUp();
    Press("Crouch");
    Frames(3, dt);
    rb()->SetPosition({0, 1.05f, 20.4f});
    rb()->SetVelocity(Vector3(0.0f));
    Frames(static_cast<int>(0.5f / dt), dt);
    Axis("Mouse X", 90);
    Frames(1, dt);
    Axis("Mouse X", 0);
    Release("Crouch");
    Axis("Vertical", 1);
    Frames(static_cast<int>(1.0f / dt), dt);
    EXPECT_NEAR(pos().x, 1.0f, 0.1f) << "walked to the side wall";
    EXPECT_NEAR(pos().y, 1.05f, 0.05f) << "kept low, not lodged in the floor";
    Axis("Mouse X", -90);
    Frames(1, dt);
    Axis("Mouse X", 0);
    Frames(static_cast<int>(1.0f / dt), dt);
    EXPECT_GT(pos().z, 21.6f) << "turned back, it leaves the hole";
    Axis("Vertical", 0);
    TearDown();
  }
}

}  // namespace
}  // namespace game::testing
