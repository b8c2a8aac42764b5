#pragma once
// On-screen touch controls feeding Input::Source("touch"): a floating move stick on the left
// ("Horizontal"/"Vertical" in [-1, 1], up the screen is +Vertical), a look drag on the right
// ("Mouse X"/"Mouse Y": finger motion in reference units x lookScale, up is +Mouse Y) and thumb
// buttons that hold their input while a finger is on them. Laid out from data/input.json in the
// touch layout's reference resolution, inside the safe area, with the portrait places on a screen
// taller than wide; when the controls would touch each other there (a very narrow screen) they all
// shrink toward their corners until they are clear. Drawn as a UI overlay.
#include <map>
#include <string>
#include <vector>

#include "platform/input/input_map.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class UIPainter;

class TouchControls {
 public:
  explicit TouchControls(const TouchLayout* layout) : layout_(layout) {}
  void SetLayout(const TouchLayout* layout);

  void SetScreenSize(Vector2 pixels) { screen_ = pixels; }
  // Shows or hides a button by id whatever its data says, until the scene changes (ResetShown).
  void SetButtonShown(const std::string& id, bool shown);
  void ResetShown();
  // Insets the device reports (notches, rounded corners), window pixels.
  void SetPlatformSafeArea(float left, float top, float right, float bottom);

  // Finger events in window pixels; FingerDown is false when the press is on no control.
  bool FingerDown(long id, Vector2 pos);
  void FingerMove(long id, Vector2 pos);
  void FingerUp(long id, Vector2 pos);
  void ReleaseAll();
  void Update();
  void Draw(UIPainter& pixelPainter) const;

  // Layout in reference units (tests and the overlay).
  float scale() const;
  UIRect safeArea() const;
  bool portrait() const;
  // The common size factor of every control: the player's size setting, or less where the screen
  // is too narrow for it.
  float fit() const;
  // The player's touch options: a size factor for every control (kMinSize .. kMaxSize, 1 = the
  // layout's own) and their opacity (kMinOpacity .. 1; negative: the layout's own).
  static constexpr float kMinSize = 0.7f;
  static constexpr float kMaxSize = 1.4f;
  static constexpr float kMinOpacity = 0.15f;
  void SetPlayerSize(float size);
  void SetPlayerOpacity(float opacity);
  float playerSize() const { return size_; }
  float opacity() const;
  Vector2 ButtonCentre(const TouchButtonLayout& b) const;
  // At least half a thumb's width (23 points: CSS pixels in the browser) whatever the screen.
  float ButtonRadius(const TouchButtonLayout& b) const { return RadiusAt(b, fit()); }
  const TouchButtonLayout* FindButton(const std::string& id) const;
  bool ButtonShown(const TouchButtonLayout& b) const;
  Vector2 StickCentre() const;  // where the stick is (its press point, or its rest place)
  Vector2 StickRest() const;
  float stickRadius() const { return layout_->stickRadius * fit(); }
  UIRect Zone(const Vector4& fractions) const;
  Vector2 stickValue() const { return stickValue_; }

 private:
  enum class Role { Stick, Look, Button };
  struct Finger {
    Role role;
    Vector2 origin, last;  // reference units
    std::string input;     // Button role
  };
  Vector2 ToRef(Vector2 px) const { return px / scale(); }
  Vector2 CentreAt(const TouchButtonLayout& b, float k) const;
  Vector2 RestAt(float k) const;
  void PressButton(const std::string& input);
  void ReleaseButton(const std::string& input);

  const TouchLayout* layout_;
  float size_ = 1.0f;
  float opacity_ = -1.0f;
  Vector2 screen_{0.0f, 0.0f};
  float RadiusAt(const TouchButtonLayout& b, float k) const;
  float platformInset_[4] = {0, 0, 0, 0};
  std::map<long, Finger> fingers_;
  std::map<std::string, int> held_;  // input -> fingers holding it
  std::map<std::string, bool> shown_;  // id -> shown, set by the game
  Vector2 stickValue_{0.0f, 0.0f};
  Vector2 lookDelta_{0.0f, 0.0f};
};

}  // namespace engine
