#include "platform/core/application.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/global_reset.h"
#include "platform/core/log.h"

namespace engine {
namespace {
std::string& DataPathStorage() {
  static std::string path = "data";
  return path;
}
}  // namespace

const std::string& Application::dataPath() { return DataPathStorage(); }
void Application::SetDataPath(const std::string& path) { DataPathStorage() = path; }

bool Application::IsWebAddress(const std::string& url) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  size_t hostStart;
  if (lower.rfind("https://", 0) == 0)
    hostStart = 8;
  else if (lower.rfind("http://", 0) == 0)
    hostStart = 7;
  else
    return false;
  if (url.size() <= hostStart || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  char first = url[hostStart];
  return std::isalnum(static_cast<unsigned char>(first)) || first == '[';
}

bool Application::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    Log::Warning("OpenURL refused an address that is not a plain http(s) address");
    return false;
  }
  if (urlOpener) return urlOpener(url);
#ifdef __EMSCRIPTEN__
  // In the browser: a new tab that cannot reach back into the game's page (SDL's own opener
  // would leave it window.opener; with "noopener" the browser tells nothing back, not even
  // whether a pop-up blocker stopped it).
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
#else
  // SDL hands the address to the platform's browser service (on Linux it runs xdg-open with the
  // address as one argument, in a detached child it waits for): no shell ever reads it.
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning(std::string("OpenURL: could not open the page: ") + SDL_GetError());
    return false;
  }
  return true;
#endif
}

std::string Application::SystemLanguage() {
  if (!systemLanguageOverride.empty()) return systemLanguageOverride;
#ifdef __EMSCRIPTEN__
  // The browser's first choice of language (a BCP 47 tag such as "zh-CN").
  char tag[64] = {0};
  EM_ASM(
      {
        var l = (typeof navigator !== "undefined" && navigator.language) ? String(navigator.language) : "";
        stringToUTF8(l.slice(0, 60), $0, $1);
      },
      tag, static_cast<int>(sizeof tag));
  return tag;
#else
  // POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG; an empty variable is unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "";
#endif
}

bool Application::IsChinese(const std::string& language) {
  if (language.size() < 2) return false;
  const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(language[0])));
  const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(language[1])));
  if (a != 'z' || b != 'h') return false;
  return language.size() == 2 || language[2] == '_' || language[2] == '-' || language[2] == '.' || language[2] == '@';
}

SB_GLOBAL_RESET(Application) {
  Application::ResetQuit();
  Application::targetFrameRate = -1;
  Application::urlOpener = nullptr;
  Application::systemLanguageOverride.clear();
}

}  // namespace engine
