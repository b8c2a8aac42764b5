// Joints: built from fields at run time or from level data, keep their anchors, go with the component.
#include "physics_fixture.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/physics_world.h"

namespace physics_test {

// Builds scenes of one or two jointed bodies, runs fixed steps and compares the resulting poses
// with the place or angle the joint should hold. A joint is added as a component, its fields are
// filled in, and a following Step lets it act, so fields are written before that first Step. Most
// tests then push or move the body and watch the limit, the rest pose or the break. The last test
// takes the other route, through SceneLoader, and checks the loaded fields before simulating.
// PhysicsWorld's constraint count shows whether a joint exists in the simulation as well as on the
// object.
enum class JointKind { Fixed, Hinge, Character };

// One row of the parameterised test. The name becomes the end of the test's name, so it must be
// unique and hold only characters that googletest accepts there.
struct JointCase {
  const char* name;
  JointKind kind;
  bool toWorld;  // no connected body: held to a point in space
};

class Joints : public PhysicsTest, public ::testing::WithParamInterface<JointCase> {};

TEST_P(Joints, KeepBodiesAtTheirAnchor) {
  const JointCase& c = GetParam();
  // A static-ish top body (kinematic) and a hanging body 1 m below, joined at the top body's centre.
  Rigidbody* top = BodyBox("Top", Vector3(0, 5, 0), Vector3(0.4f));
  top->isKinematic = true;
  // The anchor (0, 1, 0) in this body's space lies at y = 4 + 1 = 5, half a metre above the box's
  // own top face, so the body swings on a 1 m arm.
  Rigidbody* hang = BodyBox("Hang", Vector3(0.0f, 4.0f, 0.0f), Vector3(0.3f, 1.0f, 0.3f));
  Joint* j = nullptr;
  if (c.kind == JointKind::Fixed) j = hang->gameObject()->AddComponent<FixedJoint>();
  if (c.kind == JointKind::Hinge) j = hang->gameObject()->AddComponent<HingeJoint>();
  if (c.kind == JointKind::Character) j = hang->gameObject()->AddComponent<CharacterJoint>();
  j->anchor = Vector3(0, 1, 0);  // the top body's centre, in the hanging body's space
  if (!c.toWorld) j->connectedBody = top;
  hang->AddForce(Vector3(3, 0, 2), ForceMode::VelocityChange);  // swing it
  Step(100);
  const Vector3 worldAnchor = hang->transform()->TransformPoint(j->anchor);
  EXPECT_NEAR(glm::length(worldAnchor - Vector3(0, 5, 0)), 0.0f, 0.02f);
  // The test never writes connectedAnchor; the joint derives it from the starting pose. Without a
  // connected body it is the world point (0, 5, 0), with one it is a point in that body's space,
  // here the top body's centre, so zero.
  EXPECT_NEAR(glm::length(j->connectedAnchor - (c.toWorld ? Vector3(0, 5, 0) : Vector3(0.0f))), 0.0f, 1e-4f);
  // Only the fixed joint must also keep the height: on a hinge or character joint the sideways
  // push may swing the body up around its anchor.
  if (c.kind == JointKind::Fixed) {
    EXPECT_NEAR(hang->position().y, 4.0f, 0.02f);
  }

  // Removing the component removes the constraint: the body falls free.
  auto& w = physics_detail::PhysicsWorld::Get();
  EXPECT_EQ(w.constraintCount(), 1);
  World::Get().DestroyImmediate(j);
  // 30 steps of 0.02 s are 0.6 s, about 1.8 m of free fall from rest, enough to take the body from
  // about 4 m to below 3 m.
  Step(30);
  EXPECT_EQ(w.constraintCount(), 0);
  EXPECT_LT(hang->position().y, 3.0f);
}

// The lambda turns each row's name into the test suffix, as in
// Physics/Joints.KeepBodiesAtTheirAnchor/HingeToWorld.
INSTANTIATE_TEST_SUITE_P(Physics, Joints,
                         ::testing::Values(JointCase{"Fixed", JointKind::Fixed, false},
                                           JointCase{"Hinge", JointKind::Hinge, false},
                                           JointCase{"Character", JointKind::Character, false},
                                           JointCase{"HingeToWorld", JointKind::Hinge, true},
                                           JointCase{"CharacterToWorld", JointKind::Character, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, HingeTurnsOnlyAboutItsAxisWithinItsLimits) {
  Rigidbody* door = BodyBox("Door", Vector3(0.5f, 1, 0), Vector3(1, 2, 0.1f));
  door->useGravity = false;
  door->angularDrag = 0.0f;
  auto* hinge = door->gameObject()->AddComponent<HingeJoint>();
  // The door is 1 m wide and centred at x = 0.5, so this anchor is its edge at world (0, 1, 0).
  // With no connected body the hinge holds that edge to the world point.
  hinge->anchor = Vector3(-0.5f, 0, 0);
  hinge->axis = Vector3(0, 1, 0);
  hinge->useLimits = true;
  hinge->limits.min = -30.0f;
  hinge->limits.max = 30.0f;
  Step();
  // The hinge sits half a metre from the door's centre, so part of this spin goes into swinging
  // the centre around it and the door turns slower than 3 rad/s. The 100 steps, 2 s, leave it time
  // to reach 30 degrees.
  door->AddTorque(Vector3(0, 3, 0), ForceMode::VelocityChange);
  door->AddTorque(Vector3(2, 0, 0), ForceMode::VelocityChange);  // the off-axis part is resisted
  float maxYaw = 0.0f;
  for (int i = 0; i < 100; ++i) {
    Step();
    const Vector3 e = door->transform()->eulerAngles();
    // DeltaAngle gives the signed shortest turn, so a reading of 350 degrees becomes -10 and can
    // be compared with the hinge's signed angle. The two agree because the axis is world Y and the
    // door starts unrotated.
    const float yaw = Mathf::DeltaAngle(0.0f, e.y);
    if (i < 10) {
      EXPECT_GT(yaw, 0.0f);  // turning the way it was pushed
    }
    EXPECT_NEAR(hinge->angle(), yaw, 0.5f);
    // The peak is kept rather than the final angle, since the door may come back from the limit.
    // The absolute value also catches a swing too far to the negative side.
    maxYaw = std::max(maxYaw, std::fabs(yaw));
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, e.x), 0.0f, 1.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, e.z), 0.0f, 1.0f);
    EXPECT_NEAR(glm::length(door->transform()->TransformPoint(hinge->anchor) - Vector3(0, 1, 0)), 0.0f, 0.02f);
  }
  EXPECT_NEAR(maxYaw, 30.0f, 2.0f);  // reached the limit and went no further
}

TEST_F(PhysicsTest, CharacterJointTwistStopsAtItsLowAndHighLimits) {
  struct Case {
    float spin;
    float limit;
  };
  // The two limits differ in size as well as sign, so swapping them or flipping the twist
  // direction would stop the limb at 10 or -60 degrees and fail.
  for (const Case c : {Case{4.0f, 60.0f}, Case{-4.0f, -10.0f}}) {
    SCOPED_TRACE(c.spin);
    World::Get().ResetToEmptyScene();
    Rigidbody* limb = BodyBox("Limb", Vector3(0, 1, 0), Vector3(0.2f, 2, 0.2f));
    limb->useGravity = false;
    limb->angularDrag = 0.0f;
    auto* joint = limb->gameObject()->AddComponent<CharacterJoint>();
    joint->axis = Vector3(0, 1, 0);  // twist about the limb
    joint->swingAxis = Vector3(1, 0, 0);
    joint->lowTwistLimit.limit = -10.0f;
    joint->highTwistLimit.limit = 60.0f;
    Step();
    // At 4 rad/s, 60 steps of 0.02 s would turn a free limb by about 275 degrees, so a peak near
    // 60 or -10 can only come from the limit.
    limb->AddTorque(Vector3(0, c.spin, 0), ForceMode::VelocityChange);
    float extreme = 0.0f;
    for (int i = 0; i < 60; ++i) {
      Step();
      // Yaw equals twist here only because the twist axis is Y and the limb starts unrotated.
      const float twist = Mathf::DeltaAngle(0.0f, limb->transform()->eulerAngles().y);
      // Furthest reach in the pushed direction (the limit is soft and may bounce back).
      extreme = c.spin > 0 ? std::max(extreme, twist) : std::min(extreme, twist);
    }
    EXPECT_NEAR(extreme, c.limit, 5.0f);
  }
}

TEST_F(PhysicsTest, SpringJointPullsBackToItsRestLength) {
  Rigidbody* anchor = BodyBox("Anchor", Vector3(0, 5, 0));
  anchor->isKinematic = true;
  Rigidbody* weight = BodyBox("Weight", Vector3(0, 3, 0));
  weight->useGravity = false;
  auto* spring = weight->gameObject()->AddComponent<SpringJoint>();
  spring->connectedBody = anchor;
  spring->spring = 50.0f;
  spring->damper = 5.0f;
  // This step must come before the move: the joint takes its rest pose from where the bodies stand
  // now, 2 m apart. That is why the weight returns to y = 3, not to the anchor body at 5, and why
  // currentDistance is zero there.
  Step();
  weight->transform()->SetPosition(Vector3(0, 1, 0));  // stretched by 2 m
  Step(200);
  EXPECT_NEAR(weight->position().y, 3.0f, 0.05f);
  EXPECT_NEAR(spring->currentDistance(), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, BreakForceBreaksAndRemovesTheJoint) {
  Rigidbody* top = BodyBox("Top", Vector3(0, 5, 0));
  top->isKinematic = true;
  // The last argument is the mass: 10 kg x 9.81 m/s² gives the 98 N that overloads the joint.
  Rigidbody* hang = BodyBox("Hang", Vector3(0, 4, 0), Vector3(1.0f), 10.0f);
  auto* j = hang->gameObject()->AddComponent<FixedJoint>();
  j->connectedBody = top;
  j->breakForce = 50.0f;  // less than the hanging weight (98 N)
  // The raw pointer must not be used once the joint has broken and been removed; the Ref turns
  // false instead, which is what the check below reads.
  Ref<Joint> ref(j);
  Step(5);
  EXPECT_FALSE(ref);
  EXPECT_LT(hang->position().y, 4.0f);
}

// Covers the different spellings level data may use: numbers for enums, a collider's own friction
// or a nested material, a joint limit as a bare number or an object, and a connected body given by
// its object's name.
TEST_F(PhysicsTest, BodiesCollidersAndJointsLoadFromLevelData) {
  const char* scene = R"({"objects": [
    {"name": "Floor", "layer": "Ground", "transform": {"position": [0, -0.5, 0]},
     "components": [{"type": "BoxCollider", "size": [20, 1, 20], "friction": 0.2, "bounciness": 0.1}]},
    {"name": "Torso", "transform": {"position": [0, 3, 0]},
     "components": [{"type": "Rigidbody", "mass": 3, "drag": 0.5, "angularDrag": 0.1, "useGravity": false,
                     "isKinematic": true, "interpolation": 1, "collisionDetectionMode": 1, "freezeRotation": true,
                     "maxAngularVelocity": 20, "constraints": 4},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2, "center": [0, 0.1, 0],
                     "material": {"dynamicFriction": 0, "staticFriction": 0, "frictionCombine": "Minimum"}}]},
    {"name": "Head", "transform": {"position": [0, 4, 0]},
     "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
                    {"type": "CharacterJoint", "connectedBody": "Torso", "anchor": [0, -0.5, 0],
                     "lowTwistLimit": -10, "highTwistLimit": {"limit": 15}, "swing1Limit": 20, "swing2Limit": 25,
                     "breakForce": 1000}]}
  ]})";
  std::string err;
  Scene* s = World::Get().activeScene();
  ASSERT_TRUE(SceneLoader::LoadSceneText(scene, "scenes/Test.json", *s, err)) << err;
  auto* torso = GameObject::Find("Torso")->GetComponent<Rigidbody>();
  EXPECT_EQ(torso->mass, 3.0f);
  EXPECT_EQ(torso->drag, 0.5f);
  EXPECT_EQ(torso->angularDrag, 0.1f);
  EXPECT_FALSE(torso->useGravity);
  EXPECT_TRUE(torso->isKinematic);
  EXPECT_EQ(torso->interpolation, RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(torso->collisionDetectionMode, CollisionDetectionMode::Continuous);
  EXPECT_TRUE(torso->freezeRotation);
  EXPECT_EQ(torso->maxAngularVelocity, 20.0f);
  // The number 4 in the data is read as the FreezePositionY flag, so changing the enum's values
  // would change the meaning of existing levels.
  EXPECT_EQ(torso->constraints, RigidbodyConstraints::FreezePositionY);
  auto* cap = GameObject::Find("Torso")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(cap->direction, 2);
  EXPECT_EQ(cap->center, Vector3(0, 0.1f, 0));
  EXPECT_EQ(cap->material.dynamicFriction, 0.0f);
  EXPECT_EQ(cap->material.frictionCombine, PhysicMaterialCombine::Minimum);
  auto* floor = GameObject::Find("Floor")->GetComponent<BoxCollider>();
  // The short "friction" key on the collider ends up in the material, the same place the torso's
  // nested "material" object fills.
  EXPECT_EQ(floor->material.dynamicFriction, 0.2f);
  EXPECT_EQ(floor->material.bounciness, 0.1f);
  EXPECT_TRUE(GameObject::Find("Head")->GetComponent<SphereCollider>()->isTrigger);
  auto* joint = GameObject::Find("Head")->GetComponent<CharacterJoint>();
  EXPECT_EQ(joint->connectedBody.get(), torso);
  EXPECT_EQ(joint->lowTwistLimit.limit, -10.0f);
  EXPECT_EQ(joint->highTwistLimit.limit, 15.0f);
  EXPECT_EQ(joint->swing2Limit.limit, 25.0f);
  EXPECT_EQ(joint->breakForce, 1000.0f);
  // The head has gravity and only a trigger collider, so nothing but the joint holds it. Without
  // the joint it would drop about 1.8 m in these 30 steps.
  Step(30);
  EXPECT_EQ(physics_detail::PhysicsWorld::Get().constraintCount(), 1);
  EXPECT_NEAR(GameObject::Find("Head")->transform()->position().y, 4.0f, 0.05f);  // hangs from the kinematic torso

  // An unknown material key must fail the load, not be skipped, and the error must name the key so
  // that a typing mistake in a level can be found.
  const char* bad = R"({"objects": [{"name": "X", "components": [{"type": "BoxCollider", "material": {"grip": 1}}]}]})";
  World::Get().ResetToEmptyScene();
  EXPECT_FALSE(SceneLoader::LoadSceneText(bad, "scenes/Bad.json", *World::Get().activeScene(), err));
  EXPECT_NE(err.find("grip"), std::string::npos) << err;
}

}  // namespace physics_test
