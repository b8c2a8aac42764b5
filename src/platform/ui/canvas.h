#pragma once
// Root of a screen-space UI tree. Widgets below it are laid out in reference units
// (`referenceResolution`, 1920x1080 by default) and scaled to the window: the scale factor blends
// width and height fit by `matchWidthOrHeight` (0 = match width, 1 = match height, 0.5 = the
// geometric mean), so the canvas's own rectangle is the window size divided by that factor.
// Canvases draw in ascending `sortOrder` (then scene order); later ones are on top and get
// pointer presses first.
//
// A world-space canvas (health bars and names over enemies) is a rectangle of
// `referenceResolution` units centred on its object, one unit being the object's world scale x
// in metres. It always faces the camera, shrinks with distance, draws below every screen-space
// canvas (farther ones first), hides behind colliders of its `occludedBy` layers and never takes
// pointer presses.
#include "platform/core/component.h"
#include "platform/data/field_codec.h"
#include "platform/math/mathf.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Component {
 public:
  Vector2 referenceResolution{1920.0f, 1080.0f};
  int sortOrder = 0;
  float matchWidthOrHeight = 0.5f;
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  // World space: not drawn while a collider on these layers lies between the camera and the
  // canvas (a bar behind a wall); none: always drawn.
  LayerMask occludedBy;

  bool worldSpace() const { return renderMode == CanvasRenderMode::WorldSpace; }
  // Where a world-space canvas shows in a picture of `picture` pixels seen by `camera`: pixels
  // per reference unit, the pixel position of the rectangle's top-left corner and the distance
  // in front of the camera. False when it lies behind the camera or past its far plane.
  bool WorldPlacement(const Camera& camera, Vector2 picture, float& scale, Vector2& topLeft, float& depth) const;

  // Pixels per reference unit for the current screen.
  float scaleFactor() const { return ScaleFor(screenSize, referenceResolution, matchWidthOrHeight); }
  // The canvas rectangle in reference units: the screen's safe area (the screen less
  // `safeInsets`) divided by scaleFactor, so every screen-space UI keeps clear of notches,
  // rounded corners and the home bar.
  UIRect rect() const;

  static float ScaleFor(Vector2 screen, Vector2 reference, float match);

  // Enabled canvases join a list the UI walks every frame (no search of the world).
  void OnEnable() override;
  void OnDisable() override;
  // Window size in pixels, set by the UI system before layout and drawing (0: use the reference).
  static inline Vector2 screenSize{0.0f, 0.0f};
  // The screen's unsafe margins in pixels (left, top, right, bottom; the browser's
  // env(safe-area-inset-*)); 0 on the desktop.
  static inline Vector4 safeInsets{0.0f, 0.0f, 0.0f, 0.0f};
  static inline const Vector2 defaultReference{1920.0f, 1080.0f};
};

// Render mode in data: "ScreenSpaceOverlay" or "WorldSpace" (or 0 / 2).
template <>
struct FieldCodec<CanvasRenderMode, void> {
  static bool Read(CanvasRenderMode& v, const DataValue& j, LoadContext&, std::string& err);
};

}  // namespace engine
