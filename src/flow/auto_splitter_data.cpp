#include "flow/auto_splitter_data.h"

namespace game {

// A global initialised at compile time: it sits in the program's data from the moment the
// process starts, so the marker is there before any scene loads. The game never copies it, so
// the running program holds exactly one writable copy of the marker for a tool to find.
constinit AutoSplitterRecord gAutoSplitterRecord;

AutoSplitterRecord& AutoSplitterData::Record() { return gAutoSplitterRecord; }

}  // namespace game
