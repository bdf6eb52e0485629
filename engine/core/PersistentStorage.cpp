#include "engine/core/PersistentStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void PersistentStorage::Sync() {
#ifdef __EMSCRIPTEN__
    // Only the page mounts the data folder on IndexedDB; the node build writes the host's files.
    EM_ASM({
        if (Module.strideSyncStorage) Module.strideSyncStorage();
    });
#endif
}

}  // namespace engine
