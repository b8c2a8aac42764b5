#pragma once
// A fresh live world for gameplay tests: empty scene, reset clock and input,
// the project's data folder and layers.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/assets.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace gametest {

class WorldFixture : public sbtest::EngineTest {
 protected:
  // Runs `n` frames of `dt` seconds each.
  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::World::Get().Frame(dt);
  }

  // Creates an object at `pos`, adds a component of type T and lets `setup` fill its level
  // data before the component wakes (as a scene load would).
  template <class T, class F>
  static T* Spawn(const std::string& name, const engine::Vector3& pos, F setup) {
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetActive(false);
    T* c = go->AddComponent<T>();
    setup(*c);
    go->SetActive(true);
    return c;
  }
};

}  // namespace gametest
