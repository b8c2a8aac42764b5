#pragma once
// Process-wide services: the data folder, quitting, the frame-rate cap and
// opening web pages.
#include <functional>
#include <string>

namespace engine {

class Application {
 public:
  static const std::string& dataPath();
  static void SetDataPath(const std::string& path);

  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  static void ResetQuit() { quitRequested_ = false; }

  static inline int targetFrameRate = -1;  // -1: no cap
  static inline bool isMobilePlatform = false;

  // Opens a web page in the user's browser. Only http:// and https:// addresses without spaces
  // or control characters are accepted; the browser is started directly, never through a shell.
  static bool OpenURL(const std::string& url);
  static bool IsWebAddress(const std::string& url);
  // Replaces the way pages are opened (tests; headless runs only log the address).
  static inline std::function<bool(const std::string&)> urlOpener;

  // The language the system asks texts in, as it names it ("zh_CN.UTF-8", "en-US"): on the
  // desktop the first of LC_ALL, LC_MESSAGES and LANG that is set, in the browser
  // navigator.language; empty when nothing says. `systemLanguageOverride`, when not empty, is
  // returned instead (tests).
  static std::string SystemLanguage();
  static inline std::string systemLanguageOverride;
  // True when a language name from SystemLanguage is a Chinese one ("zh", "zh_CN", "zh-Hant-TW").
  static bool IsChinese(const std::string& language);

 private:
  static inline bool quitRequested_ = false;
};

}  // namespace engine
