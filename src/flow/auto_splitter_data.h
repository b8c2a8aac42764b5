#pragma once
// The record an outside speedrun timing tool (an auto splitter) reads from the game's memory. It
// finds the record by its 64-bit marker and reads the fields by offset from it, so the layout is
// fixed: little-endian, 28 bytes of fields, the record aligned to 8 (32 bytes with its padding).
// Nothing in the game reads it back; docs/save-and-splitter.md describes it for tool writers.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace game {

struct alignas(8) AutoSplitterRecord {
  static constexpr int64_t kMarker = 0x1337133713371337;
  int64_t magicNumber = kMarker;  // bytes 37 13 37 13 37 13 37 13
  double inGameTime = 0.0;        // running level time in seconds
  int32_t isLoading = 0;          // 1 once the player asked for the next level; never reset
  int32_t levelID = 0;            // current level number (build index - 1; see WinScreen.NextLevel)
  int32_t levelBeaten = 0;        // 1 once a level was finished; never reset
};

static_assert(std::is_standard_layout_v<AutoSplitterRecord>);
static_assert(offsetof(AutoSplitterRecord, magicNumber) == 0);
static_assert(offsetof(AutoSplitterRecord, inGameTime) == 8);
static_assert(offsetof(AutoSplitterRecord, isLoading) == 16);
static_assert(offsetof(AutoSplitterRecord, levelID) == 20);
static_assert(offsetof(AutoSplitterRecord, levelBeaten) == 24);
static_assert(sizeof(AutoSplitterRecord) == 32 && alignof(AutoSplitterRecord) == 8);

// One record for the whole run of the program; scene loads do not reset it.
class AutoSplitterData {
 public:
  static AutoSplitterRecord& Record();
  // The record's fields by name.
  static int32_t& levelID() { return Record().levelID; }
  static int32_t& isLoading() { return Record().isLoading; }
  static int32_t& levelBeaten() { return Record().levelBeaten; }
  static double& inGameTime() { return Record().inGameTime; }
};

}  // namespace game
