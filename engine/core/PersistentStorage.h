#pragma once
// Lasting storage of the data folder. On the desktop every file written is on disk once
// WriteFileAtomic returns. In the browser the data folder is a file system in memory, loaded from the
// page's IndexedDB before the game starts (web/storage.js); Sync copies what changed back, in the
// background, so slots, preferences and ghosts survive a reload.

namespace engine {

class PersistentStorage {
public:
    // Nothing on the desktop. In the page: starts copying the data folder to IndexedDB, or, while a
    // copy runs, makes another follow it, so the last write is always copied.
    static void Sync();
};

}  // namespace engine
