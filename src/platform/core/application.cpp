#include "platform/core/application.h"

#include <SDL2/SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>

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

SB_GLOBAL_RESET(Application) {
  Application::ResetQuit();
  Application::targetFrameRate = -1;
  Application::urlOpener = nullptr;
}

}  // namespace engine
