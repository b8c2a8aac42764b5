#pragma once
// Shared pieces of the fuzz targets: the entry point every target defines, a private data
// folder for loaders that read files, and the engine set up once per process.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Quiet logs, the offscreen video driver and null audio back end, preferences kept in a
// private temporary folder. Idempotent.
void InitEngine();
// A fresh temporary data folder with the shipped layers.json and scenes.json, used as the
// game's data folder from now on; created once per process.
const std::string& TempDataFolder();
// Writes `text` to <temp data folder>/<dataPath>.
void WriteDataFile(const std::string& dataPath, const uint8_t* data, size_t size);
// Points the game at the shipped data folder (scenes and templates that name real assets).
void UseShippedData();

// Runs `load`, letting through the JSON library's number-overflow error (out_of_range 406, for a
// number such as 1e999), which the data loaders do not catch yet: a known finding, left to the
// loaders' own JSON hardening, and let through here only so a campaign goes on past it. Any other
// exception still ends the run as a crash. Remove once the loaders catch it themselves.
template <class Load>
void AllowingKnownJsonNumberOverflow(Load load) {
  try {
    load();
  } catch (const nlohmann::json::out_of_range& e) {
    if (e.id != 406) throw;
  }
}

}  // namespace fuzz
