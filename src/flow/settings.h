#pragma once
// The settings screen: sliders for look sensitivity, sound volume, music volume and field of view
// (with number labels for sensitivity and field of view) and toggles for camera shake, high
// graphics, motion blur, slow motion and mute on its "Game" page; the control bindings on its "Controls" page
// (ControlBinding rows); the touch controls' size and opacity and the language on its "Touch"
// page. It shows the stored values when it opens; every change is stored at once and handed to
// the settings holder (GameState), which applies it. The screen lays its pages out for the shape
// of the screen: one column on a portrait phone, two where the screen is wide.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

namespace game {

class Settings : public engine::Component {
 public:
  // The open settings screen of the scene, if any (the pause menu leaves "Cancel" to it).
  static inline engine::Ref<Settings> Open;
  // The frame in which a settings screen last closed: the "Cancel" that closed it is not the
  // pause menu's too, whichever of the two reads it first.
  static inline int closedFrame = -1;

  // Level data
  engine::Ref<engine::Slider> sliderSens, sliderVol, sliderMusic, sliderFov;
  engine::Ref<engine::Text> sensText, fovText;
  engine::Ref<engine::Image> shakeBtn, graphicsBtn, blurBtn, slowmoBtn, muteBtn;  // on-marks
  engine::Ref<engine::Image> unlockAllBtn;  // on-mark of "unlock all levels" (its own preferences key)
  engine::Ref<engine::Image> ghostBtn;  // on-mark of the ghost switch (GameState::SetGhost, its own key)
  engine::Ref<engine::Slider> sliderTouchSize, sliderTouchOpacity;
  engine::Ref<engine::Text> languageText;  // the language in use
  engine::Ref<engine::Text> renderScaleText;  // the render scale's mode
  std::vector<engine::Ref<engine::GameObject>> pages;  // "Game", "Controls", "Touch"
  std::vector<engine::Ref<engine::Image>> tabMarks;    // one per page: shown while it is up
  std::vector<engine::Ref<engine::GameObject>> hides;  // what the screen covers: hidden while it is up

  // The screen's copy of the settings
  float sensitivity = 1.0f, volume = 0.5f, music = 0.2f, fov = 80.0f;
  bool shake = true, graphics = true, blur = true, slowmo = true, muted = false;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Handlers bound in the scene data
  void Sensitivity();
  void Fov();
  void Volume();
  void Music();
  void ToggleShake();
  void ToggleGraphics();
  void ToggleBlur();
  // The 3D scene's resolution: Auto 60 fps, Auto 30 fps (dynamic, for that frame rate) or Full.
  void ToggleRenderScale();
  void ToggleSlowmo();
  void ToggleGhost();
  void ToggleMute();
  void ToggleUnlockAll();
  void ToggleLanguage();
  void TouchSize();
  void TouchOpacity();
  void ResetControls();
  void ShowPage(int page);
  // Shows the screen (hiding `hides`), or hides it and shows `hides` again.
  void OpenScreen();
  void CloseScreen();

  void UpdateAllSliders();
  void UpdateAllButtons();
  // Places the current page's rows for the screen's shape. Where they do not all fit, the page
  // scrolls: by a drag on its background or labels, and to the row of the navigation focus; the
  // rows out of view are moved off the screen, in their order.
  void Layout();
  // How far the page is scrolled, in the canvas's reference units (0: the top).
  float scroll() const { return scroll_; }

  int page() const { return page_; }
  // Sensitivity taken to two decimals, halves to even (0.125 -> 0.12, 0.375 -> 0.38).
  static float TwoDecimals(float v);
  // Plain decimal text with up to seven significant digits and no trailing zeros ("1.25", "80").
  static std::string Number(float v);

 private:
  void ReadRecord();
  int page_ = 0;
  bool started_ = false;
  float scroll_ = 0.0f;
  std::vector<engine::Ref<engine::GameObject>> hidden_;  // what OpenScreen hid
};

}  // namespace game
