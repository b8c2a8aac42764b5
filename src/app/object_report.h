#pragma once
// What `--print PATH` writes for one object, as one JSON line (the web page's sb_query returns
// the same): {"path":…,"position":[x,y,z],"velocity":[x,y,z],"active":bool} or
// {"path":…,"exists":false}. The path "@scene" reports the active scene instead:
// {"path":"@scene","scene":"Level1","buildIndex":2}.
#include <string>

namespace app {

inline constexpr const char* kActiveScenePath = "@scene";

std::string ObjectReport(const std::string& path);

}  // namespace app
