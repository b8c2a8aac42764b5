#pragma once
// A one-line text input. While active (focused) typed text is appended (the caret stays at the
// end), Backspace deletes the last character, Enter ends editing and runs onSubmit with the text,
// Escape ends editing without submitting. Pressing the field activates it; pressing elsewhere
// deactivates it. Typing comes from the platform's text input (SDL text events, which also
// raise the on-screen keyboard on phones).
#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

class InputField : public Selectable {
 public:
  std::string text;
  std::string placeholder;
  float fontSize = 32.0f;
  int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
  Vector4 textColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vector4 placeholderColor{0.7f, 0.7f, 0.7f, 0.6f};
  Vector4 backgroundColor{0.0f, 0.0f, 0.0f, 0.6f};
  UIEvent onSubmit;        // argument: the text
  UIEvent onValueChanged;  // argument: the text

  // Select() (from Selectable) gives the field the navigation focus; selecting alone does not
  // start typing.
  // Starts typing into this field.
  void ActivateInputField();
  void DeactivateInputField();
  bool isFocused() const;

  // Editing, as the UI system delivers it.
  void Append(const std::string& utf8);
  void Backspace();
  void Submit();

  void OnPointerDown(const PointerEvent& e) override;
  // Return, Space or a pad's A on the focused field starts typing.
  void OnSubmit() override { ActivateInputField(); }
  void OnDisable() override;
  void Draw(UIPainter& painter, const UIRect& rect) override;
};

}  // namespace engine
