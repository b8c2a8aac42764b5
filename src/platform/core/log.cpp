/*
 * Writes messages to stderr with a level prefix, then passes them to the registered listeners in
 * order of registration, since the map is keyed by growing tokens. The three level methods all go
 * through Write.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {
std::map<int, Log::Listener>& Listeners() {
  static std::map<int, Log::Listener> listeners;
  return listeners;
}
int nextToken = 1;
bool quiet = false;
}  // namespace

void Log::Info(const std::string& message) { Write(Level::Info, message); }
void Log::Warning(const std::string& message) { Write(Level::Warning, message); }
void Log::Error(const std::string& message) { Write(Level::Error, message); }

void Log::Write(Level level, const std::string& message) {
  const char* prefix = level == Level::Info ? "[info] " : level == Level::Warning ? "[warning] " : "[error] ";
  // Quiet mode drops only the stderr echo of info lines; listeners still receive them.
  if (!(quiet && level == Level::Info)) std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
  // Copy so a listener may remove itself.
  auto listeners = Listeners();
  for (auto& [token, listener] : listeners) listener(level, message);
}

int Log::AddListener(Listener listener) {
  int token = nextToken++;
  Listeners()[token] = std::move(listener);
  return token;
}

void Log::RemoveListener(int token) { Listeners().erase(token); }
void Log::SetQuiet(bool q) { quiet = q; }

}  // namespace engine
