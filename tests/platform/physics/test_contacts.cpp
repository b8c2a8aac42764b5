// Contact and trigger events: Enter/Stay/Exit, normals, receivers, disable and destroy.
#include "physics_fixture.h"

namespace physics_test {

TEST_F(PhysicsTest, BoxDroppedOnFloorEntersOnceStaysAndExitsWhenLifted) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<EventRecorder>();
  Rigidbody* box = BodyBox("Box", Vector3(0, 2, 0));
  auto* boxLog = box->gameObject()->AddComponent<EventRecorder>();
  // The box falls 1.5 m, which takes about 0.55 s or 28 steps. That leaves roughly 70 steps of
  // rest, well above the 50 stays asked for below.
  Step(100);
  ASSERT_EQ(boxLog->Count("enter"), 1);
  EXPECT_EQ(floorLog->Count("enter"), 1);
  EXPECT_EQ(boxLog->Count("exit"), 0);
  const int staysBefore = boxLog->Count("stay");
  EXPECT_GT(staysBefore, 50);  // every step while resting, asleep or not
  Step(10);
  // Exactly one Stay per step, also when the body has gone to sleep; a sleeping pair must not fall
  // silent.
  EXPECT_EQ(boxLog->Count("stay"), staysBefore + 10);
  EXPECT_EQ(boxLog->Count("enter"), 1);

  // Enter and every Stay came after it, never before.
  EXPECT_EQ(boxLog->log.front().kind, "enter");
  const EventRecorder::Entry& enter = boxLog->log.front();
  EXPECT_EQ(enter.other, "Floor");
  EXPECT_EQ(enter.collision.gameObject, floor);
  // The floor has no Rigidbody, so the box's record has a null body here, while the floor's record
  // further down names the box's body.
  EXPECT_EQ(enter.collision.rigidbody, nullptr);
  ASSERT_GT(enter.collision.contactCount(), 0);
  // Seen from the receiver: the other's velocity minus its own. The box moves down, so the value
  // is positive in y.
  EXPECT_GT(enter.collision.relativeVelocity.y, 0.5f);  // the floor approaches the falling box
  for (const ContactPoint& p : boxLog->log.back().collision.contacts) {
    EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // toward the box
    EXPECT_EQ(p.thisCollider, box->GetComponent<Collider>());
    EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
  }
  // The same contact seen from the floor has the opposite normal, because a normal points toward
  // the object that receives the event.
  for (const ContactPoint& p : floorLog->log.back().collision.contacts) EXPECT_NEAR(p.normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(floorLog->log.back().collision.rigidbody, box);

  box->transform()->SetPosition(Vector3(0, 5, 0));  // lifted
  // Moving the transform sends nothing by itself in this test; Exit is expected once the next step
  // finds the pair apart.
  Step(1);
  EXPECT_EQ(boxLog->Count("exit"), 1);
  EXPECT_EQ(floorLog->Count("exit"), 1);
  const int total = static_cast<int>(boxLog->log.size());
  Step(5);  // in the air: nothing more
  EXPECT_EQ(static_cast<int>(boxLog->log.size()), total);
}

TEST_F(PhysicsTest, TriggerReportsEnterStayExitForABodyPassingThrough) {
  GameObject* zone = StaticBox("Zone", Vector3(0, 0, 5), Vector3(4, 4, 1));
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<EventRecorder>();
  Rigidbody* ball = BodySphere("Ball", Vector3(0, 0, 0), 0.25f);
  auto* ballLog = ball->gameObject()->AddComponent<EventRecorder>();
  ball->useGravity = false;
  Step();
  // The ball moves 0.2 per step and overlaps the zone while its centre runs from z = 4.25 to 5.75,
  // about seven steps. At least three stays is therefore a loose bound.
  ball->SetVelocity(Vector3(0, 0, 10));
  Step(100);
  EXPECT_EQ(zoneLog->Count("tenter"), 1);
  EXPECT_EQ(zoneLog->Count("texit"), 1);
  EXPECT_GE(zoneLog->Count("tstay"), 3);
  EXPECT_EQ(ballLog->Count("tenter"), 1);
  EXPECT_EQ(ballLog->Count("texit"), 1);
  EXPECT_EQ(ballLog->log.front().other, "Zone");
  EXPECT_EQ(zoneLog->Count("enter"), 0);  // no contact events from a trigger
  EXPECT_NEAR(ball->velocity().z, 10.0f, 1e-4f);  // passed through untouched
  EXPECT_GT(ball->position().z, 6.0f);
}

// A body teleported out of two triggers at once leaves both. Sitting at a box trigger's very
// centre, its contact point has an arbitrary normal, and moving away along the wrong side looks
// deeper to Bullet, so the stale point is never dropped: only the broadphase ending the pair ends
// the overlap, and it must check every pair on the step of the move, not one in ten.
TEST_F(PhysicsTest, ABodyTeleportedOutOfTwoTriggersAtOnceLeavesBoth) {
  // With radius 0.3 the probe at y = 1 reaches down to 0.7. It sits at the exact centre of the
  // plate and dips 0.1 into the blade, whose top is at 0.8. At y = 5 it is clear of both.
  GameObject* zones[] = {StaticBox("Plate", Vector3(0, 1, 10), Vector3(12, 2, 2.4f)),
                         StaticBox("Blade", Vector3(0, 0.4f, 10), Vector3(11.4f, 0.8f, 1.2f))};
  EventRecorder* logs[2];
  for (int i = 0; i < 2; ++i) {
    zones[i]->GetComponent<BoxCollider>()->isTrigger = true;
    logs[i] = zones[i]->AddComponent<EventRecorder>();
  }
  Rigidbody* probe = BodySphere("Probe", Vector3(0, 5, 10), 0.3f);
  // Kinematic, so gravity does not move it and it stays where SetPosition puts it.
  probe->isKinematic = true;
  Step(2);
  // The second round shows that leaving really ended the overlap: a pair kept by mistake could not
  // enter again. The logs are not cleared, so the expected counts grow to round + 1.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    probe->SetPosition(Vector3(0, 1, 10));
    Step(2);
    probe->SetPosition(Vector3(0, 5, 10));
    Step(2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(logs[i]->Count("tenter"), round + 1) << zones[i]->name;
      EXPECT_EQ(logs[i]->Count("texit"), round + 1) << zones[i]->name;
    }
  }
}

// The body sits on the root and the collider on its child. A contact reports to both objects, once
// each, although the root has no collider of its own.
TEST_F(PhysicsTest, EventsReachTheColliderObjectAndTheBodyObject) {
  Floor();
  GameObject* root = Object("Enemy", Vector3(0, 1.5f, 0));
  root->AddComponent<Rigidbody>();
  auto* rootLog = root->AddComponent<EventRecorder>();
  GameObject* foot = Object("Foot", Vector3(0, 1.0f, 0));
  foot->transform()->SetParent(root->transform());
  foot->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* footLog = foot->AddComponent<EventRecorder>();
  Step(60);
  EXPECT_EQ(rootLog->Count("enter"), 1);
  EXPECT_EQ(footLog->Count("enter"), 1);
  ASSERT_FALSE(footLog->log.empty());
  // The contact names the child's collider, which is how a receiver can tell which part of the
  // body was touched.
  EXPECT_EQ(footLog->log.front().collision.contacts.front().thisCollider, foot->GetComponent<Collider>());
}

TEST_F(PhysicsTest, DisabledReceiversGetNothingAndDisabledCollidersExit) {
  Floor();
  Rigidbody* box = BodyBox("Box", Vector3(0, 0.5f, 0));
  auto* active = box->gameObject()->AddComponent<EventRecorder>();
  auto* muted = box->gameObject()->AddComponent<EventRecorder>();
  muted->SetEnabled(false);
  Step(10);
  EXPECT_GT(active->Count("stay"), 0);
  EXPECT_TRUE(muted->log.empty());
  box->GetComponent<Collider>()->SetEnabled(false);
  // No step runs between disabling the collider and this check, so Exit has to be sent from within
  // SetEnabled.
  EXPECT_EQ(active->Count("exit"), 1);  // at once, the collider going away
  const size_t n = active->log.size();
  Step(5);
  // The following steps must not report the same parting again.
  EXPECT_EQ(active->log.size(), n);
  EXPECT_TRUE(muted->log.empty());
}

TEST_F(PhysicsTest, DestroyingAnObjectMidContactGivesExitAndNothingLater) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<EventRecorder>();
  Rigidbody* box = BodyBox("Box", Vector3(0, 0.5f, 0));
  Step(10);
  ASSERT_EQ(floorLog->Count("enter"), 1);
  Destroy(box->gameObject());
  Step(1);  // removed at the end of this frame
  EXPECT_EQ(floorLog->Count("exit"), 1);
  // The box is gone by now; the name can still be read because the recorder stored a copy of it.
  EXPECT_EQ(floorLog->log.back().other, "Box");
  const size_t n = floorLog->log.size();
  Step(10);
  EXPECT_EQ(floorLog->log.size(), n);
}

TEST_F(PhysicsTest, ReceiverDestroyingItsOtherInACallbackIsSafe) {
  Floor();
  Rigidbody* a = BodyBox("A", Vector3(0, 0.5f, 0));
  // B starts 0.1 above the top of A, so it falls onto A and its Enter arrives while the simulation
  // is already running.
  Rigidbody* b = BodyBox("B", Vector3(0, 1.6f, 0));
  auto* log = a->gameObject()->AddComponent<EventRecorder>();
  GameObject* bObj = b->gameObject();
  log->onEvent = [&](const EventRecorder::Entry& e) {
    // Destroys B from inside the contact callback, while events are still being handed out. Both
    // fields of e are read before the call, which can add an Exit to the same log.
    if (e.kind == "enter" && e.other == "B") World::Get().DestroyImmediate(bObj);
  };
  Step(30);
  EXPECT_EQ(log->Count("exit"), 1);  // B went away while touching
  // A still rests on the floor, so its stays go on after B has gone and the last entry is one of
  // them.
  EXPECT_EQ(log->log.back().kind, "stay");
}

TEST_F(PhysicsTest, LayerMatrixAndIgnoreCollisionLetBodiesPass) {
  struct Case {
    const char* name;
    const char* bodyLayer;
    bool ignorePair;
    bool passes;
  };
  const Case cases[] = {{"DefaultHitsGround", "Default", false, false},
                        {"GroundOnlyHitsGround", "GroundOnly", false, false},
                        {"IgnoredPairPasses", "Default", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so the scene is emptied for each; otherwise boxes and floors
    // of earlier cases would still be there, and Find could return an old floor.
    World::Get().ResetToEmptyScene();
    Floor();
    Rigidbody* box = BodyBox("Box", Vector3(0, 2, 0));
    box->gameObject()->SetLayer(LayerMask::NameToLayer(c.bodyLayer));
    // Set before the first step, so the pair never gets a contact.
    if (c.ignorePair) Physics::IgnoreCollision(box->GetComponent<Collider>(), GameObject::Find("Floor")->GetComponent<Collider>());
    Step(60);
    // A free fall of 1.2 s takes the box from y = 2 to about -5, while a blocked box rests at 0.5.
    // The limit of -1 lies between the two.
    EXPECT_EQ(box->position().y < -1.0f, c.passes);
  }
  // Layers that ignore each other: a plank piece (GroundOnly) falls through the player.
  World::Get().ResetToEmptyScene();
  Floor();
  Rigidbody* player = BodyBox("Player", Vector3(0, 0.5f, 0), Vector3(2, 1, 2));
  player->gameObject()->SetLayer(LayerMask::NameToLayer("Player"));
  Rigidbody* piece = BodyBox("Piece", Vector3(0, 3, 0), Vector3(0.5f));
  piece->gameObject()->SetLayer(LayerMask::NameToLayer("GroundOnly"));
  Step(80);
  // The player's box fills y = 0 to 1. If the two layers collided, the piece would rest on top at
  // 1.25 instead of at 0.25 on the floor.
  EXPECT_NEAR(piece->position().y, 0.25f, 0.05f);  // on the floor, inside the player's box
}

TEST_F(PhysicsTest, IgnoreCollisionCanBeUndone) {
  GameObject* floor = Floor();
  Rigidbody* box = BodyBox("Box", Vector3(0, 0.5f, 0));
  Collider* a = box->GetComponent<Collider>();
  Collider* b = floor->GetComponent<Collider>();
  Step(5);
  Physics::IgnoreCollision(a, b, true);
  // Asked with the colliders swapped, since the setting belongs to the pair and not to an order.
  EXPECT_TRUE(Physics::GetIgnoreCollision(b, a));
  Step(10);
  // The box was already resting in contact, so the change must also end a live contact. Ten steps
  // of free fall are about 0.2 m, from 0.5 down to 0.3.
  EXPECT_LT(box->position().y, 0.4f);  // sinking into the floor
  Physics::IgnoreCollision(a, b, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(a, b));
  // The box is lifted out of the floor and its fall speed cleared, so it lands anew instead of
  // being pushed out from inside.
  box->transform()->SetPosition(Vector3(0, 2, 0));
  box->SetVelocity(Vector3(0.0f));
  Step(80);
  EXPECT_NEAR(box->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, FrictionlessMaterialKeepsSliding) {
  struct Case {
    const char* name;
    float friction;
    PhysicMaterialCombine combine;
    bool keepsSliding;
  };
  const Case cases[] = {{"DefaultFrictionStops", 0.6f, PhysicMaterialCombine::Average, false},
                        {"FrictionlessMinimumSlides", 0.0f, PhysicMaterialCombine::Minimum, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World::Get().ResetToEmptyScene();
    Floor();
    Rigidbody* box = BodyBox("Box", Vector3(0, 0.5f, 0));
    // Keeps the box from tipping, so its speed depends on sliding friction alone.
    box->freezeRotation = true;
    auto* col = box->GetComponent<Collider>();
    col->material.dynamicFriction = col->material.staticFriction = c.friction;
    // Minimum takes the lower of the two frictions, so a 0 on the box wins whatever the floor has.
    // An average would still keep half of the floor's friction.
    col->material.frictionCombine = c.combine;
    // Lets the contact settle first, so the slide starts on the floor.
    Step(10);
    box->SetVelocity(Vector3(5, 0, 0));
    Step(50);
    EXPECT_EQ(box->velocity().x > 4.9f, c.keepsSliding);
  }
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransform) {
  GameObject* wall = StaticBox("Wall", Vector3(0, 0, 5), Vector3(4, 4, 1));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  // The ray meets the near face: 5 minus half the depth of 1 is 4.5. No step has run yet, so the
  // query must see a collider that was just created.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  wall->transform()->SetPosition(Vector3(0, 0, 10));
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));  // queries see moves at once
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  wall->transform()->SetLocalScale(Vector3(1, 1, 3));
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  // With z scaled by 3 the half depth is 1.5, so the face is at 10 - 1.5 = 8.5.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

}  // namespace physics_test
