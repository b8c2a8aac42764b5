/*
 * Runs a small in-game console and an on-screen readout of frame time and player speed. Update
 * refreshes the readout each frame and lets Tab open or close the input field. RunCommand takes
 * the typed line, echoes it to the log, splits it into a word and a number, and calls the matching
 * setter. The setters change flags here, the GameState or engine globals, and confirm through
 * Append, which also keeps the log short.
 */
#include "flow/debug1.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "flow/game_state.h"
#include "flow/player_link.h"
#include "flow/settings.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/application.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace game {
namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The cast is needed because std::isspace is undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Characters, not bytes: a typed é counts once.
size_t Characters(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the top bits 10 and are skipped: é is C3 A9, and only C3 is
  // counted.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

int Words(const std::string& s) {
  int n = 0;
  bool in = false;
  // Counts the starts of words, so leading, trailing and repeated spaces add nothing.
  for (char c : s) {
    if (IsSpace(c)) {
      in = false;
    } else if (!in) {
      in = true;
      ++n;
    }
  }
  return n;
}

// Toward zero, kept inside the range of int (a float of 1e30 names no whole number a cap or a
// field of view could take; it stays the largest one).
int Truncate(float v) {
  // Converting an out-of-range float to int is undefined, so both ends are caught first.
  // 2147483520 is the largest float below 2^31.
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// Copies the accepted characters into `s` without commas, then converts it. `out` is written only
// on success. A comma is never a decimal point: "1,250.5" gives 1250.5, but "1,5" gives 15.
bool Debug1::ParseNumber(const std::string& text, float& out) {
  size_t a = 0, b = text.size();
  while (a < b && IsSpace(text[a])) ++a;
  while (b > a && IsSpace(text[b - 1])) --b;
  std::string s;
  size_t i = a;
  if (i < b && (text[i] == '+' || text[i] == '-')) s += text[i++];
  bool digits = false;
  // Whole part, with thousands separators between digits.
  while (i < b && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ',')) {
    if (text[i] == ',') {
      // A comma before the first digit is refused.
      if (!digits) return false;
    } else {
      s += text[i];
      digits = true;
    }
    ++i;
  }
  // Digits may be missing on one side of the point, so ".5" and "5." pass, while "." alone fails
  // the test below.
  if (i < b && text[i] == '.') {
    s += text[i++];
    while (i < b && std::isdigit(static_cast<unsigned char>(text[i]))) {
      s += text[i++];
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < b && (text[i] == 'e' || text[i] == 'E')) {
    s += text[i++];
    if (i < b && (text[i] == '+' || text[i] == '-')) s += text[i++];
    bool expDigits = false;
    while (i < b && std::isdigit(static_cast<unsigned char>(text[i]))) {
      s += text[i++];
      expDigits = true;
    }
    if (!expDigits) return false;
  }
  // Anything left over refuses the whole text, such as the x in "90x".
  if (i != b) return false;
  const float v = std::strtof(s.c_str(), nullptr);
  // A well-formed number can still be too large for a float: "1e39" becomes infinity and is
  // refused.
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

const std::string& Debug1::HelpText() {
  static const std::string text =
      "The console can be used for simple commands.\n"
      "Every command must be followed by number i (0 = false, 1 = true)\n"
      "<i><b>fps 1</b></i>            shows fps\n"
      "<i><b>speed 1</b></i>      shows speed\n"
      "<i><b>fov i</b></i>             sets fov to i\n"
      "<i><b>sens i</b></i>          sets sensitivity to i\n"
      "<i><b>fpslimit i</b></i>    sets max fps\n"
      "<i><b>TAB</b></i>              to open/close the console\n";
  return text;
}

void Debug1::Awake() { Instance = this; }

void Debug1::OnDestroy() {
  // Clears the pointer only if it still names this object, so a newer console that has taken over
  // stays published.
  if (Instance.get() == this) Instance.reset();
}

void Debug1::Update() {
  Readout();
  if (engine::Input::GetKeyDown("Tab")) {
    if (IsConsoleOpen())
      CloseConsole();
    else
      OpenConsole();
  }
}

void Debug1::Readout() {
  engine::Text* readout = fps.get();
  if (!readout) return;
  engine::GameObject* go = readout->gameObject();
  if (!fpsOn && !speedOn) {
    if (go->activeSelf()) go->SetActive(false);
    return;
  }
  if (!go->activeSelf()) go->SetActive(true);
  // Moves a tenth of the way to the latest frame time, which steadies the figures: from 20 ms, one
  // 30 ms frame gives 21 ms, shown as 48 fps. Unscaled time keeps it right while the game is
  // slowed. It does not advance while both readouts are off.
  deltaTime += (engine::Time::unscaledDeltaTime - deltaTime) * 0.1f;
  std::string text;
  char buf[96];
  if (fpsOn) {
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", deltaTime * 1000.0, 1.0 / deltaTime);
    text = buf;
  }
  if (speedOn)
    if (engine::Rigidbody* rb = PlayerLink::rb.get()) {
      const engine::Vector3 v = rb->velocity();
      // Horizontal speed only, so falling does not count: x = 3 and z = 4 show 5.0. The leading
      // line break keeps it on the second line even without the fps text.
      std::snprintf(buf, sizeof buf, "\nm/s: %.1f", std::sqrt(static_cast<double>(v.x * v.x + v.z * v.z)));
      text += buf;
    }
  readout->SetText(text);
}

// The object must be active along with its parents, and the field itself enabled.
bool Debug1::IsConsoleOpen() const {
  const engine::InputField* field = console.get();
  return field && field->gameObject()->activeInHierarchy() && field->enabled();
}

void Debug1::OpenConsole() {
  engine::InputField* field = console.get();
  if (!field) return;
  // The object is switched on before the field is asked to take the focus.
  field->gameObject()->SetActive(true);
  field->Select();
  field->ActivateInputField();
}

void Debug1::CloseConsole() {
  if (engine::InputField* field = console.get()) field->gameObject()->SetActive(false);
}

void Debug1::Append(const std::string& text) {
  engine::Text* log = consoleLog.get();
  if (!log) return;
  log->text += text;
  // Only the last kLogLines lines are kept: the log shows the newest, and a long session (or a
  // flood of lines) must not grow it without bound.
  size_t lines = 0, cut = std::string::npos;
  // Counts line breaks from the end, including the last one. With a limit of 2, "a\nb\nc\n" is cut
  // after the third break found, leaving "b\nc\n".
  for (size_t i = log->text.size(); i-- > 0;)
    if (log->text[i] == '\n' && ++lines > kLogLines) {
      cut = i + 1;
      break;
    }
  if (cut != std::string::npos) log->text.erase(0, cut);
}

void Debug1::Reactivate() {
  if (engine::InputField* field = console.get()) {
    field->Select();
    field->ActivateInputField();
  }
}

void Debug1::RunCommand() {
  engine::InputField* field = console.get();
  if (!field) return;
  // A copy, because the field is cleared before the line is parsed.
  const std::string line = field->text;
  Append(line + "\n");
  const size_t length = Characters(line);
  // Lines of the wrong length or word count are dropped with no message beyond their echo. Even
  // help needs a second word, as in "help 1".
  if (length < kMinLine || length > kMaxLine || Words(line) != 2) {
    field->text.clear();
    Reactivate();
    return;
  }
  field->text.clear();
  // Splits at the first space. "fps  1" works because ParseNumber trims the rest, but a leading
  // space leaves "fps 1" as the number, which is refused.
  const size_t space = line.find(' ');
  float value = 0.0f;
  // Two words parted by a tab or another space-like character hold no space to split at.
  if (space == std::string::npos || !ParseNumber(line.substr(space + 1), value)) {
    Append("Command not found\n");
    return;
  }
  const std::string word = line.substr(0, space);
  // Whole-number commands drop the fraction, so "fov 90.7" sets 90; sens and volume keep it.
  if (word == "fps")
    OpenCloseFps(Truncate(value));
  else if (word == "speed")
    OpenCloseSpeed(Truncate(value));
  else if (word == "fov")
    ChangeFov(Truncate(value));
  else if (word == "sens")
    ChangeSens(value);
  else if (word == "volume")
    ChangeVolume(value);
  else if (word == "fpslimit")
    FpsLimit(Truncate(value));
  else if (word == "help")
    Help();
  Reactivate();
}

void Debug1::OpenCloseFps(int n) {
  // Only 1 switches it on; 0, 2 or -1 switch it off.
  fpsOn = n == 1;
  engine::Log::Info(std::to_string(n) + ", " + TrueFalse(fpsOn));
  Append(std::string("FPS set to ") + TrueFalse(fpsOn) + "\n");
}

void Debug1::OpenCloseSpeed(int n) {
  speedOn = n == 1;
  Append(std::string("Speedometer set to ") + TrueFalse(speedOn) + "\n");
}

void Debug1::ChangeFov(int n) {
  // With no GameState present, only the log line below is written.
  if (GameState* gs = GameState::Instance.get()) gs->SetFov(static_cast<float>(n));
  Append("FOV set to " + std::to_string(n) + "\n");
}

void Debug1::ChangeSens(float x) {
  if (GameState* gs = GameState::Instance.get()) gs->SetSensitivity(x);
  Append("Sensitivity set to " + Settings::Number(x) + "\n");
}

void Debug1::ChangeVolume(float x) {
  // Set directly on the listener as typed, with no range check here, unlike fov and sens, which go
  // through GameState.
  engine::AudioListener::volume = x;
  Append("Volume set to " + Settings::Number(x) + "\n");
}

void Debug1::FpsLimit(int n) {
  engine::Application::targetFrameRate = n;
  Append("Max FPS set to " + std::to_string(n) + "\n");
}

void Debug1::Help() { Append(HelpText()); }

SB_REGISTER_COMPONENT(Debug1, engine::Component) {
  SB_FIELD(fps);
  SB_FIELD(console);
  SB_FIELD(consoleLog);
  SB_METHOD(OpenConsole);
  SB_METHOD(CloseConsole);
  SB_METHOD(RunCommand);
  SB_METHOD(OpenCloseFps);
  SB_METHOD(OpenCloseSpeed);
  SB_METHOD(ChangeFov);
  SB_METHOD(ChangeSens);
  SB_METHOD(ChangeVolume);
  SB_METHOD(FpsLimit);
  SB_METHOD(Help);
}

}  // namespace game
