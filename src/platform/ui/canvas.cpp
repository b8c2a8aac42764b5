/*
 * Works out where a canvas lies and how large its units are in pixels. Screen-space canvases go
 * through ScaleFor and rect, which read the static screenSize and safeInsets shared by all
 * canvases; world-space ones are projected through a camera by WorldPlacement.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/enabled_list.h"
#include "platform/core/global_reset.h"
#include "platform/core/transform.h"
#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"

namespace engine {

// The list holds raw pointers, so each Add needs the matching Remove in OnDisable.
void Canvas::OnEnable() { EnabledList<Canvas>::Add(this); }
void Canvas::OnDisable() { EnabledList<Canvas>::Remove(this); }

float Canvas::ScaleFor(Vector2 screen, Vector2 reference, float match) {
  // The logarithms below need positive ratios; an unmeasured screen gives scale 1.
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  const float m = std::clamp(match, 0.0f, 1.0f);
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  // Blending logarithms gives a geometric mean: at match 0.5, a screen twice the reference width
  // and half its height has logs 1 and -1, so the scale is 1, not 1.25.
  return std::exp2(logW + (logH - logW) * m);
}

UIRect Canvas::rect() const {
  if (worldSpace()) return UIRect{0, 0, referenceResolution.x, referenceResolution.y};
  if (screenSize.x <= 0 || screenSize.y <= 0) return UIRect{0, 0, referenceResolution.x, referenceResolution.y};
  const float s = scaleFactor();
  // Opposite insets take at most 40% each, so at least 20% of the screen remains and the rectangle
  // keeps a positive size.
  const float l = std::clamp(safeInsets.x, 0.0f, screenSize.x * 0.4f), t = std::clamp(safeInsets.y, 0.0f, screenSize.y * 0.4f);
  const float r = std::clamp(safeInsets.z, 0.0f, screenSize.x * 0.4f), b = std::clamp(safeInsets.w, 0.0f, screenSize.y * 0.4f);
  // The scale comes from the full screen, so insets shrink the rectangle but not the widgets. At
  // 3840x2160 with s = 2, a left inset of 100 gives x 50 and width 1870.
  return UIRect{l / s, t / s, (screenSize.x - l - r) / s, (screenSize.y - t - b) / s};
}

bool Canvas::WorldPlacement(const Camera& camera, Vector2 picture, float& scale, Vector2& topLeft,
                            float& depth) const {
  if (picture.x <= 0 || picture.y <= 0) return false;
  const Vector3 centre = transform()->position();
  const Vector4 view = camera.worldToCameraMatrix() * Vector4(centre, 1.0f);
  depth = view.z;
  // Written as a negated test so that a NaN depth is refused too; the lower bound keeps the
  // divisions by depth away from zero.
  if (!(depth > std::max(camera.nearClipPlane, 1e-3f)) || depth > camera.farClipPlane) return false;
  const Vector4 clip = camera.projectionMatrix(picture.x / picture.y) * view;
  // Clip y runs up and pixel rows run down, hence the flipped sign: y / w = 1 lands on row 0.
  const Vector2 pixel{(clip.x / clip.w * 0.5f + 0.5f) * picture.x, (0.5f - clip.y / clip.w * 0.5f) * picture.y};
  const float halfFov = Camera::VerticalFieldOfView(camera.fieldOfView, picture.x / picture.y) * 0.5f * kDeg2Rad;
  // The picture's height spans 2 * depth * tan(halfFov) metres at this depth: 1080 pixels, 90
  // degrees and 5 m give 108 pixels per metre.
  const float pixelsPerMetre = picture.y / (2.0f * depth * std::tan(halfFov));
  scale = std::abs(transform()->lossyScale().x) * pixelsPerMetre;
  topLeft = pixel - referenceResolution * 0.5f * scale;
  return std::isfinite(scale) && scale > 0.0f;
}

bool FieldCodec<CanvasRenderMode, void>::Read(CanvasRenderMode& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  // Numbers must match the enum's values, so 1 is refused; on an error v keeps its old value.
  if (j == "ScreenSpaceOverlay" || j == 0) v = CanvasRenderMode::ScreenSpaceOverlay;
  else if (j == "WorldSpace" || j == 2) v = CanvasRenderMode::WorldSpace;
  else {
    err = "expected \"ScreenSpaceOverlay\" or \"WorldSpace\"";
    return false;
  }
  return true;
}

SB_REGISTER_COMPONENT(Canvas, engine::Component) {
  SB_FIELD(referenceResolution);
  SB_FIELD(sortOrder);
  SB_FIELD(matchWidthOrHeight);
  SB_FIELD(renderMode);
  SB_FIELD(occludedBy);
}

// The Canvas reset below clears the insets as well; both write zero, so their order does not
// matter.
SB_GLOBAL_RESET(CanvasSafeInsets) { Canvas::safeInsets = Vector4(0.0f); }

SB_GLOBAL_RESET(Canvas) {
  // No screen measured and no notch yet: a run's first frame sets both.
  Canvas::screenSize = Vector2(0.0f);
  Canvas::safeInsets = Vector4(0.0f);
}

}  // namespace engine
