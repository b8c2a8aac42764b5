#pragma once
// Draws every Canvas and routes pointer and keyboard input to widgets.
//
// The window layer calls Render(width, height) after the 3D frame and post-processing (with the
// window's GL context current) and forwards pointer and text events; the input layer's
// InputDevices does the forwarding from SDL events. Positions are window pixels from the top-left.
// World-space canvases draw first (farthest first), then screen-space canvases in ascending
// sortOrder, then overlays (the on-screen touch controls) on top.
#include <functional>
#include <string>
#include <vector>

#include "platform/math/mathf.h"

namespace engine {

class Canvas;
class InputField;
class Selectable;
class UIComponent;
class UIPainter;
enum class NavInput;

class UISystem {
 public:
  static constexpr long kMousePointer = -1;
  enum class Key { Backspace, Enter, Escape };

  // Draws the UI into the bound framebuffer of `width` x `height` pixels. The first call
  // builds the font atlas and GL objects in the current context.
  static void Render(int width, int height);
  // Frees GL objects (call while the context is still current) and the font atlas.
  static void Shutdown();
  // Window size used for layout and pointer mapping before the first Render.
  static void SetScreenSize(int width, int height);
  static Vector2 screenSize();

  // Pointer presses: true when a widget took the press (then it is not game input).
  static bool PointerDown(long pointerId, Vector2 screenPos);
  static void PointerMove(long pointerId, Vector2 screenPos);
  static void PointerUp(long pointerId, Vector2 screenPos);
  static bool IsCaptured(long pointerId);
  // Drags that began on no widget while a screen with widgets is up (its background, a label):
  // how far they moved, in window pixels, since the last call. A screen that scrolls takes it.
  static Vector2 TakeBackgroundDrag();
  // The topmost interactive widget at a window position, or null.
  static UIComponent* Raycast(Vector2 screenPos);
  // Any interactive widget visible now (menus, pause and end screens, an open console).
  static bool AnyInteractiveVisible();

  // Typing into the focused input field; true when the key or text was taken.
  static bool TextInput(const std::string& utf8);
  static bool KeyDown(Key key);
  static InputField* focused();
  static void SetFocused(InputField* field);

  // Keyboard and gamepad navigation. The navigation focus (`selected`) is one interactive widget
  // of the topmost canvas that has any; it draws a ring and shows as highlighted. The first move
  // or press on a screen focuses its first widget in reading order (or the one under the mouse);
  // a direction then moves to the nearest widget that way by screen position (none: it stays),
  // unless the focused widget takes it (a slider along its axis); Submit presses the focused
  // widget. True when a screen with interactive widgets took the input (then it is not game
  // input); false with no such screen or while an input field takes typing.
  static bool Navigate(NavInput input);
  static Selectable* selected();
  static void SetSelected(Selectable* widget);
  // True while an input field wants typed text (the window starts SDL text input then).
  static bool WantsTextInput() { return focused() != nullptr; }

  // Drawing on top of every canvas, in window pixels (painter scale 1). Returns an id.
  using Overlay = std::function<void(UIPainter& pixelPainter)>;
  static int AddOverlay(Overlay overlay);
  static void RemoveOverlay(int id);

  // Screen-space canvases in draw order and their widgets in draw order (tests, tools).
  static std::vector<Canvas*> CanvasesInOrder();
  // World-space canvases (drawn under the screen-space ones, placed by Camera::main()).
  static std::vector<Canvas*> WorldCanvases();
  static std::vector<UIComponent*> WidgetsOf(Canvas* canvas);
};

}  // namespace engine
