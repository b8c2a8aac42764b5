#pragma once
// The mouse pointer while playing. The pointer is captured for looking whenever no screen with
// buttons is up, the window has focus and the player is not on touch; Escape frees it until a
// click in the game. Screens that the game opens and closes itself (the pause menu) say so here.
namespace engine {

struct Cursor {
  // Take the mouse back for looking (as soon as no screen with buttons is up).
  static void Lock();
  // Free the pointer until Lock or a click in the game.
  static void Release();
  // True while the player or the game has freed the pointer.
  static bool released();
};

}  // namespace engine
