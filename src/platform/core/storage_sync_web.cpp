/*
 * Asks the page to copy the stored files, if it provides the function.
 */
#include <emscripten.h>

#include "platform/core/storage_sync.h"

namespace engine {

void SyncStoredFiles() {
  EM_ASM({
    if (Module.sbSyncStorage) Module.sbSyncStorage();
  });
}

}  // namespace engine
