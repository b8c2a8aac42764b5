/*
 * Keeps named reset functions in one shared list, which constructors append to and ResetAll runs
 * through from the front.
 */
#include "platform/core/global_reset.h"

#include <utility>

namespace engine {
namespace {

std::vector<std::pair<std::string, void (*)()>>& Registered() {
  // Built on first use, so static registrars can append to it in whatever order the source files
  // initialise.
  static std::vector<std::pair<std::string, void (*)()>> resets;
  return resets;
}

}  // namespace

GlobalReset::GlobalReset(const char* name, void (*reset)()) { Registered().emplace_back(name, reset); }

void GlobalReset::ResetAll() {
  for (const auto& [name, reset] : Registered()) reset();
}

std::vector<std::string> GlobalReset::Names() {
  std::vector<std::string> out;
  for (const auto& entry : Registered()) out.push_back(entry.first);
  return out;
}

}  // namespace engine
