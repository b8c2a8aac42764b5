#pragma once
// Shared pieces of the fuzz targets: the entry point every target defines, a private data
// folder for loaders that read files, and the engine set up once per process.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Quiet logs, the offscreen video driver and null audio back end, preferences kept in a
// private temporary folder. Idempotent.
void InitEngine();
// A fresh temporary data folder with the shipped layers.json and scenes.json, used as the
// game's data folder from now on; created once per process.
const std::string& TempDataFolder();
// Points the game at the shipped data folder (scenes and templates that name real assets).
void UseShippedData();

}  // namespace fuzz
