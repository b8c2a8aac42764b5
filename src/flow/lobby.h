#pragma once
// The main menu's buttons: play, quit, the click sound and the web page.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class Lobby : public engine::Component {
 public:
  engine::Ref<engine::GameObject> sfx;  // the random click sounds (a SoundSet on that object)

  // Loads "Level0".
  void Play();
  // Starts a full run (every level in order on one clock, docs/flow.md) at "Level0".
  void PlayFullRun();
  // Quits the game.
  void Exit();
  // A random click.
  void PlayButton();
  // Opens `page` in the device's browser: only http:// and https:// addresses, handed to the
  // engine's browser service (never a shell); anything else is refused with a log line.
  void LoadPage(const std::string& page);
};

}  // namespace game
