#pragma once
// The engine log: diagnostic lines for developers, never shown to players.
#include <functional>
#include <string>

namespace engine {

struct Log {
  enum class Level { Info, Warning, Error };
  static void Info(const std::string& message);
  static void Warning(const std::string& message);
  static void Error(const std::string& message);
  static void Write(Level level, const std::string& message);
  // Tests and the console listen to the log; returns a token for RemoveListener.
  using Listener = std::function<void(Level, const std::string&)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int token);
  static void SetQuiet(bool quiet);  // stop echoing info lines to stderr
};

}  // namespace engine
