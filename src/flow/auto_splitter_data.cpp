#include "flow/auto_splitter_data.h"

namespace game {

// A plain global with external linkage: it lives for the whole run and the
// marker is in place before the first level starts.
AutoSplitterRecord gAutoSplitterRecord;

AutoSplitterRecord& AutoSplitterData::Record() { return gAutoSplitterRecord; }

}  // namespace game
