#pragma once
// Calls into components that other parts of the game bring (the gun's fire
// entry point, the settings holder) by their registered type and method names,
// so the player code runs whether or not those parts are in the build yet.
#include <string>

namespace game {

// Calls `method` (no argument) on the first live component whose registered type is
// `typeName` or derives from it. False when the type, the component or the method is missing.
bool CallOnFirstOfType(const std::string& typeName, const std::string& method);
// The same with one text argument (a message to show).
bool CallOnFirstOfType(const std::string& typeName, const std::string& method, const std::string& text);

}  // namespace game
