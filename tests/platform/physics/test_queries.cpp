// Ray casts and sphere overlaps.
#include <algorithm>

#include "physics_fixture.h"

namespace physics_test {

// Places three 1 m boxes on the +Z axis and asks ray casts and sphere overlaps which of them they
// find. Their front faces lie at z = 2.5, 5.5 and 8.5, and the expected distances and ray lengths
// below follow from these. The first tests vary mask, trigger setting and reach over the unmoved
// scene. The later ones switch a collider off or move objects and query again, so they depend on
// changes reaching the queries without a step in between.
class Queries : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Three boxes along +Z: Ground at 3, Enemy at 6 (a body), a trigger volume at 9.
    StaticBox("Near", Vector3(0, 0, 3), Vector3(1.0f))->SetLayer(LayerMask::NameToLayer("Ground"));
    // Mid is the one box with a Rigidbody, which the check of hit.rigidbody relies on.
    Rigidbody* enemy = BodyBox("Mid", Vector3(0, 0, 6));
    enemy->useGravity = false;
    enemy->gameObject()->SetLayer(LayerMask::NameToLayer("Enemy"));
    // Zone is given neither the Ground nor the Enemy layer, so a mask of everything except those
    // two leaves it as the only candidate.
    GameObject* zone = StaticBox("Zone", Vector3(0, 0, 9), Vector3(1.0f));
    zone->GetComponent<Collider>()->isTrigger = true;
  }
};

TEST_F(Queries, RaycastFindsTheClosestHitWithinTheMask) {
  struct Case {
    const char* name;
    int mask;
    QueryTriggerInteraction triggers;
    const char* expected;  // null: no hit
    float distance;
  };
  const int ground = LayerMask::GetMask({"Ground"}).value;
  const int enemy = LayerMask::GetMask({"Enemy"}).value;
  const Case cases[] = {
      {"Everything", Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "Near", 2.5f},
      {"EnemyOnly", enemy, QueryTriggerInteraction::UseGlobal, "Mid", 5.5f},
      {"TriggersIgnored", ~(ground | enemy), QueryTriggerInteraction::UseGlobal, nullptr, 0.0f},
      {"TriggersAsked", ~(ground | enemy), QueryTriggerInteraction::Collide, "Zone", 8.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // The direction has length 2 on purpose: distances must come out in metres, 2.5 for Near, and
    // not in multiples of the direction, which would give 1.25.
    const bool any = Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 2), hit, 100.0f, c.mask, c.triggers);
    // This is an assert because the lines below read hit.collider, which has no meaning after a
    // miss.
    ASSERT_EQ(any, c.expected != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->gameObject()->name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along Z, so the hit point's z equals the distance, and
    // the normal points back at the ray.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.transform, hit.collider->transform());
    EXPECT_EQ(hit.rigidbody != nullptr, std::string(c.expected) == "Mid");
  }
  // Near's face is at 2.5 m, so a 2.0 m ray stops short while the 2.6 m ray below reaches it. A
  // zero direction must report no hit.
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 2.0f));  // too short
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 0), 100.0f));  // no direction
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 2.6f, LayerMask::GetMask({"Ground"})));
}

TEST_F(Queries, RaycastAllReturnsEveryColliderOnce) {
  EXPECT_EQ(Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1)).size(), 2u);
  auto hits = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), Mathf::Infinity, Physics::AllLayers,
                                  QueryTriggerInteraction::Collide);
  ASSERT_EQ(hits.size(), 3u);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.collider->gameObject()->name);
  // The test does not rely on the order of the hits, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Mid", "Near", "Zone"}));
  // 4 m reaches Near at 2.5 but not Mid at 5.5.
  EXPECT_EQ(Physics::RaycastAll(Vector3(0, 0, 0), Vector3(0, 0, 1), 4.0f).size(), 1u);
}

TEST_F(Queries, SphereChecksSeeTouchingCollidersInTheMask) {
  struct Case {
    const char* name;
    Vector3 centre;
    float radius;
    int mask;
    QueryTriggerInteraction triggers;
    // Must be written in alphabetical order, because the found names are sorted before the
    // comparison.
    std::vector<std::string> expected;
  };
  const int enemy = LayerMask::GetMask({"Enemy"}).value;
  // Near spans z = 2.5 to 3.5. A 0.5 m sphere at 1.9 ends at 2.4 and misses; at 2.1 it ends at 2.6
  // and touches. From 4.5 both Near's back and Mid's front are 1 m away, so a radius of 1.2 finds
  // both. The 0.2 m sphere at 9 lies wholly inside Zone and must still count as overlapping.
  const Case cases[] = {
      {"Empty space", {5, 0, 0}, 1.0f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
      {"Just short of the near box", {0, 0, 1.9f}, 0.5f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
      {"Touching near box", {0, 0, 2.1f}, 0.5f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"Near"}},
      {"Two boxes", {0, 0, 4.5f}, 1.2f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {"Mid", "Near"}},
      {"Masked to enemies", {0, 0, 4.5f}, 1.2f, enemy, QueryTriggerInteraction::UseGlobal, {"Mid"}},
      {"Trigger skipped", {0, 0, 9}, 0.2f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, {}},
      {"Trigger asked", {0, 0, 9}, 0.2f, Physics::AllLayers, QueryTriggerInteraction::Collide, {"Zone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (Collider* col : Physics::OverlapSphere(c.centre, c.radius, c.mask, c.triggers))
      names.push_back(col->gameObject()->name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected);
    // CheckSphere must agree with OverlapSphere for the same arguments.
    EXPECT_EQ(Physics::CheckSphere(c.centre, c.radius, c.mask, c.triggers), !c.expected.empty());
  }
}

TEST_F(Queries, DisabledCollidersAreNotFound) {
  GameObject* near = GameObject::Find("Near");
  // No step runs between the switch and the ray, so the query itself must already leave Near out
  // and pass through to Mid behind it.
  near->GetComponent<Collider>()->SetEnabled(false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Mid");
  near->SetActive(true);
  near->GetComponent<Collider>()->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "Near");
}

// Queries between steps bring over only what moved since the last sync; every kind of move must
// still show at once: a static collider, a body, a collider child of a body, and a kinematic body
// that its falling parent dragged along in the step.
TEST_F(Queries, EveryMoveShowsInTheNextQuery) {
  Rigidbody* falling = BodyBox("Falling", Vector3(20, 10, 0));
  GameObject* hand = Object("Hand", Vector3(20, 10, 2));
  hand->transform()->SetParent(falling->transform());
  hand->AddComponent<BoxCollider>()->size = Vector3(0.5f);
  // With its own Rigidbody the hand is a separate body that follows the parent's transform, while
  // Part below has none and so its collider belongs to Falling's body.
  hand->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* part = Object("Part", Vector3(20, 10, -2));
  part->transform()->SetParent(falling->transform());
  part->AddComponent<SphereCollider>()->radius = 0.25f;
  Step();  // everything built and in sync
  // Casts only half a metre down, so a name proves the collider is right there and not somewhere
  // below. An empty string means no hit.
  auto hitAt = [](Vector3 from) {
    RaycastHit hit;
    return Physics::Raycast(from, Vector3(0, -1, 0), hit, 0.5f) ? hit.collider->gameObject()->name : std::string();
  };
  const float y0 = falling->position().y;
  Step(15);  // falls about 0.45 m; the kinematic hand rides along
  const float drop = y0 - falling->position().y;
  ASSERT_GT(drop, 0.3f);
  EXPECT_EQ(hitAt(hand->transform()->position() + Vector3(0, 0.4f, 0)), "Hand");
  // The ray covers y = 10.4 to 9.9. The hand's top was at 10.25 and is now near 9.8, so a hit
  // would mean its old pose is still in use.
  EXPECT_EQ(hitAt(Vector3(20, 10.4f, 2)), "") << "nothing is left where the hand was";
  // Moves made by code between steps.
  GameObject::Find("Near")->transform()->SetPosition(Vector3(0, 30, 3));
  EXPECT_EQ(hitAt(Vector3(0, 30.7f, 3)), "Near");
  // Only the parent is written; the hand must be found 2 m along Z from the new place because its
  // world pose changed with it.
  falling->transform()->SetPosition(Vector3(-20, 5, 0));
  EXPECT_EQ(hitAt(Vector3(-20, 5.7f, 0)), "Falling");
  EXPECT_EQ(hitAt(Vector3(-20, 5.4f, 2)), "Hand");
  // Falling itself stays put here, so the sync has to notice that a collider's place within its
  // body changed, not just that a body moved.
  part->transform()->SetLocalPosition(Vector3(0, 0, -4));
  EXPECT_EQ(hitAt(Vector3(-20, 5.4f, -4)), "Part");
  // A full sync after the partial ones must give the same answers, with Part at its new place and
  // nothing left at z = -2.
  Physics::SyncTransforms();
  EXPECT_EQ(hitAt(Vector3(-20, 5.4f, -4)), "Part") << "after a full sync";
  printf("part at %f %f %f, falling at %f %f %f\n", part->transform()->position().x, part->transform()->position().y, part->transform()->position().z, falling->position().x, falling->position().y, falling->position().z);
  EXPECT_EQ(hitAt(Vector3(-20, 5.4f, -2)), "");
}

}  // namespace physics_test
