#pragma once
// The developer console: Tab opens and closes a one-line command field; a typed command (a word
// and a number) is echoed into the log text and run. Commands switch a frame-time readout and a
// speedometer, set the field of view, the look sensitivity, the sound volume and the frame-rate
// cap, and print a help text. While the field is open the player's controls are ignored.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace game {

class Debug1 : public engine::Component {
 public:
  static inline engine::Ref<Debug1> Instance;
  static constexpr int kMinLine = 2;
  static constexpr int kMaxLine = 30;

  // Level data
  engine::Ref<engine::Text> fps;              // the readout
  engine::Ref<engine::InputField> console;    // the command line
  engine::Ref<engine::Text> consoleLog;       // every command and reply

  bool fpsOn = false;
  bool speedOn = false;
  float deltaTime = 0.0f;  // smoothed real frame time, seconds

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  bool IsConsoleOpen() const;
  void OpenConsole();
  void CloseConsole();
  // Reads the command field's text and runs it (bound to the field's submit).
  void RunCommand();

  void OpenCloseFps(int n);
  void OpenCloseSpeed(int n);
  void ChangeFov(int n);
  void ChangeSens(float x);
  void ChangeVolume(float x);
  void FpsLimit(int n);
  void Help();

  // The help text, as printed.
  static const std::string& HelpText();
  static constexpr size_t kLogLines = 300;  // lines the console log keeps
  // A command's number: white space around it, a sign, a decimal point, an exponent and
  // thousands separators (",") are taken; false for anything else or a number no float holds.
  static bool ParseNumber(const std::string& text, float& out);

 private:
  void Readout();
  void Append(const std::string& text);
  void Reactivate();
};

}  // namespace game
