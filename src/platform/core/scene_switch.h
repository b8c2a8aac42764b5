#pragma once
// Scene changes and quitting as methods that data can call by name: a button's onClick,
// an animation event or a delayed call. Loads happen at the end of the frame.
#include <string>

#include "platform/core/component.h"

namespace engine {

class SceneSwitch : public Component {
 public:
  void LoadScene(int buildIndex);
  void LoadSceneByName(const std::string& name);
  void ReloadScene();
  void Quit();
};

}  // namespace engine
