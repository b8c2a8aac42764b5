#pragma once
// Files the game keeps between runs (the stored preferences) live on the disk on the desktop. In
// the browser they live in memory in a folder mounted from IndexedDB (IDBFS, see
// src/app/web/page.js), which outlives the page only once it has been copied back.
namespace engine {

// The folder the web build keeps its stored files in.
inline constexpr const char* kWebStorageFolder = "/prefs";

// Called after the stored files changed: the browser copies the folder to IndexedDB (one copy at a
// time, the last change always included); nothing to do on the desktop.
void SyncStoredFiles();

}  // namespace engine
