#include "platform/core/storage_sync.h"

namespace engine {

void SyncStoredFiles() {}  // written straight to the disk

}  // namespace engine
