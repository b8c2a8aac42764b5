#pragma once
// Root of a screen-space UI tree. Widgets below it are laid out in reference units
// (`referenceResolution`, 1920x1080 by default) and scaled to the window: the scale factor blends
// width and height fit by `matchWidthOrHeight` (0 = match width, 1 = match height, 0.5 = the
// geometric mean), so the canvas's own rectangle is the window size divided by that factor.
// Canvases draw in ascending `sortOrder` (then scene order); later ones are on top and get
// pointer presses first.
#include "platform/core/component.h"
#include "platform/math/mathf.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1920.0f, 1080.0f};
  int sortOrder = 0;
  float matchWidthOrHeight = 0.5f;

  // Pixels per reference unit for the current screen.
  float scaleFactor() const { return ScaleFor(screenSize, referenceResolution, matchWidthOrHeight); }
  // The canvas rectangle in reference units: (0, 0, screen / scaleFactor).
  UIRect rect() const;

  static float ScaleFor(Vector2 screen, Vector2 reference, float match);
  // Window size in pixels, set by the UI system before layout and drawing (0: use the reference).
  static inline Vector2 screenSize{0.0f, 0.0f};
  static inline const Vector2 defaultReference{1920.0f, 1080.0f};
};

}  // namespace engine
