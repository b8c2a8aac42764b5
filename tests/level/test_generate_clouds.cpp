// Sky clouds: a hundred copies over a 500 x 500 square, 20 m thick, scaled by the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/generate_clouds.h"
#include "platform/core/scene.h"
#include "world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

struct CloudCase {
  Vector3 at;
  float scale;
};

class GenerateCloudsTest : public gametest::WorldFixture, public ::testing::WithParamInterface<CloudCase> {};

TEST_P(GenerateCloudsTest, CloudsFillTheSquareAroundTheGeneratorAtItsScale) {
  const CloudCase c = GetParam();
  auto* gen = Spawn<GenerateClouds>("Clouds", c.at, [&](GenerateClouds& g) {
    std::string error;
    g.cloud = engine::Template::FromText(R"({"name": "Cloud"})", "test-cloud", error);
    ASSERT_NE(g.cloud, nullptr) << error;
    g.transform()->SetLocalScale(Vector3(c.scale));
  });
  Frames(1);
  std::vector<engine::GameObject*> clouds;
  // The copies are looked for among the root objects, so they must not be children of the
  // generator, whose own name "Clouds" does not match.
  for (engine::GameObject* go : engine::World::Get().activeScene()->rootObjects())
    if (go->name == "Cloud") clouds.push_back(go);
  ASSERT_EQ(clouds.size(), static_cast<size_t>(GenerateClouds::n));
  float minX = 1e9f, maxX = -1e9f;
  for (engine::GameObject* cloud : clouds) {
    // Offsets are taken from the generator, so the bounds below hold for both cases: with the
    // generator at x = 10, a cloud at x = -240 has offset -250.
    const Vector3 d = cloud->transform()->position() - gen->transform()->position();
    // Whole metres: -250 to 249 across, -10 to 9 up; never 250 or 10.
    for (float v : {d.x, d.y, d.z}) EXPECT_NEAR(v, std::round(v), 1e-3f);
    EXPECT_GE(d.x, -250.0f);
    EXPECT_LE(d.x, 249.0f);
    EXPECT_GE(d.z, -250.0f);
    EXPECT_LE(d.z, 249.0f);
    EXPECT_GE(d.y, -10.0f);
    EXPECT_LE(d.y, 9.0f);
    const Vector3 s = cloud->transform()->localScale();
    EXPECT_FLOAT_EQ(s.x, s.y);
    EXPECT_FLOAT_EQ(s.x, s.z);
    // The factor of 0.75 to 1.5 multiplies the generator's scale, so at scale 2 the clouds measure
    // 1.5 to 3.
    EXPECT_GE(s.x, 0.75f * c.scale - 1e-5f);
    EXPECT_LE(s.x, 1.5f * c.scale + 1e-5f);
    minX = std::min(minX, d.x);
    maxX = std::max(maxX, d.x);
  }
  // With even draws a fifth of the offsets fall below -150, so a hundred clouds all missing that
  // strip has a chance of about 0.8^100, or 2e-10.
  EXPECT_LT(minX, -150.0f) << "spread over the whole square";
  EXPECT_GT(maxX, 150.0f);
}

// The second case is off the origin and at double scale, so a generator that ignored its own
// position or scale would fail.
INSTANTIATE_TEST_SUITE_P(Generators, GenerateCloudsTest,
                         ::testing::Values(CloudCase{{0, 0, 0}, 1.0f}, CloudCase{{10, 80, -5}, 2.0f}));

}  // namespace
}  // namespace game
