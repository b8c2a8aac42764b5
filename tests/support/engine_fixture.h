#pragma once
// One fresh engine for every test that makes a world. The engine keeps its state
// in globals (the world and its scenes, the clock, the input layer, the random
// generator, layers and the scene list, stored preferences, the frame-rate cap,
// the quit request, the page opener); ResetEngine puts every one of them back to
// the state a new run of the game starts from, with the project's data folder,
// and a stored-preferences folder of the test's own, so no test sees another's
// leftovers.
#include <gtest/gtest.h>

#include <string>

namespace sbtest {

// Resets every engine global; loads the project's layers and scene list.
void ResetEngine();
// A stored-preferences folder of this test's own (created, empty).
std::string FreshPrefsFolder();

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  void TearDown() override { ResetEngine(); }
};

}  // namespace sbtest
