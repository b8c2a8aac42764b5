#pragma once
// What `--print PATH` writes for one object, as one JSON line (the web page's sb_query returns
// the same): {"path":…,"position":[x,y,z],"velocity":[x,y,z],"active":bool} or
// {"path":…,"exists":false}.
#include <string>

namespace app {

std::string ObjectReport(const std::string& path);

}  // namespace app
