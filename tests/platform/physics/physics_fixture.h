/*
 * Runs physics tests through the engine's own frame loop, one fixed step per frame, so that tests
 * can count steps and events. A test builds its objects with the static helpers, calls Step, and
 * then reads the bodies or a recorder's log. World, time, layers and physics settings are global,
 * so SetUp puts them into a known state first; layers have to be loaded before a helper looks one
 * up by name.
 */
#pragma once
// Shared set-up for the physics tests: a fresh world with the project's layers, helpers that
// build bodies and colliders, and a component that records every contact event it gets.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/engine_fixture.h"

namespace physics_test {

using namespace engine;

// All six callbacks go through Add, so log keeps contact and trigger events in the order they
// arrived.
struct EventRecorder : Component {
  struct Entry {
    std::string kind;   // "enter", "stay", "exit", "tenter", "tstay", "texit"
    // Copied as text, so it can still be read after the other object is destroyed.
    std::string other;  // name of the other collider's object
    // Left default-constructed for trigger events, which carry no contact data.
    Collision collision;
    int frame;
  };
  std::vector<Entry> log;
  std::function<void(const Entry&)> onEvent;

  // Compares the whole word, so "enter" does not count "tenter".
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : log) n += e.kind == kind;
    return n;
  }
  void Add(const char* kind, Collider* other, const Collision* c) {
    Entry e{kind, other ? other->gameObject()->name : "", c ? *c : Collision{}, Time::frameCount};
    log.push_back(e);
    // The entry is logged first, so the callback finds it in log. It gets a reference into the
    // vector and must read it before doing anything that can record another event, since growth
    // may move the entries.
    if (onEvent) onEvent(log.back());
  }
  void OnCollisionEnter(const Collision& c) override { Add("enter", c.collider, &c); }
  void OnCollisionStay(const Collision& c) override { Add("stay", c.collider, &c); }
  void OnCollisionExit(const Collision& c) override { Add("exit", c.collider, &c); }
  void OnTriggerEnter(Collider* c) override { Add("tenter", c, nullptr); }
  void OnTriggerStay(Collider* c) override { Add("tstay", c, nullptr); }
  void OnTriggerExit(Collider* c) override { Add("texit", c, nullptr); }
};

// Runs a callback in every FixedUpdate.
struct FixedHook : Component {
  std::function<void()> fn;
  void FixedUpdate() override {
    if (fn) fn();
  }
};

class PhysicsTest : public sbtest::EngineTest {
 protected:
  void SetUp() override {
    sbtest::EngineTest::SetUp();
    World::Get().Shutdown();
    World::Get().ResetToEmptyScene();
    Time::Reset();
    std::string err;
    Application::SetDataPath(SB_DATA_DIR);
    // A fatal check: without the layer table the name lookups in the tests would mean nothing.
    ASSERT_TRUE(Layers::LoadFromFile(std::string(SB_DATA_DIR) + "/layers.json", err)) << err;
    Physics::SetGravity(Vector3(0, -9.81f, 0));
    Physics::queriesHitTriggers = false;
  }
  void TearDown() override {
    // The world goes before the base fixture, the reverse of the order in SetUp.
    World::Get().Shutdown();
    sbtest::EngineTest::TearDown();
  }

  // One frame of exactly one fixed step.
  static void Step(int steps = 1) {
    // The tests reckon with a fixed step of 0.02 s, so Step(50) is one second.
    for (int i = 0; i < steps; ++i) World::Get().Frame(Time::fixedDeltaTime);
  }

  static GameObject* Object(const std::string& name, const Vector3& pos) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    return go;
  }
  // Without a Rigidbody the box does not fall or get pushed.
  static GameObject* StaticBox(const std::string& name, const Vector3& pos, const Vector3& size) {
    GameObject* go = Object(name, pos);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  static GameObject* Floor() {
    // One unit thick and centred at -0.5, so its top face is at y = 0 and a unit box rests on it
    // at y = 0.5.
    GameObject* go = StaticBox("Floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    go->SetLayer(LayerMask::NameToLayer("Ground"));
    return go;
  }
  static Rigidbody* BodyBox(const std::string& name, const Vector3& pos, const Vector3& size = Vector3(1.0f),
                            float mass = 1.0f) {
    GameObject* go = Object(name, pos);
    go->AddComponent<BoxCollider>()->size = size;
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  static Rigidbody* BodySphere(const std::string& name, const Vector3& pos, float radius, float mass = 1.0f) {
    GameObject* go = Object(name, pos);
    go->AddComponent<SphereCollider>()->radius = radius;
    Rigidbody* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
};

}  // namespace physics_test
