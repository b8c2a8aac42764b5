#pragma once
// The record an outside speedrun timing tool (an auto splitter) reads from the
// game's memory. It finds the record by its 64-bit marker and reads the fields
// by offset, so the layout below is fixed: little-endian, 28 bytes of fields,
// aligned to 8. Nothing in the game reads it back.
#include <cstddef>
#include <cstdint>

namespace game {

struct alignas(8) AutoSplitterRecord {
  int64_t magicNumber = 0x1337133713371337;
  double inGameTime = 0.0;  // running level time in seconds
  int32_t isLoading = 0;    // 1 once the player asked for the next level
  int32_t levelID = 0;      // current level number (build index - 1)
  int32_t levelBeaten = 0;  // 1 once a level was finished
};

static_assert(offsetof(AutoSplitterRecord, magicNumber) == 0);
static_assert(offsetof(AutoSplitterRecord, inGameTime) == 8);
static_assert(offsetof(AutoSplitterRecord, isLoading) == 16);
static_assert(offsetof(AutoSplitterRecord, levelID) == 20);
static_assert(offsetof(AutoSplitterRecord, levelBeaten) == 24);

// One record for the whole run of the program; scene loads do not reset it.
class AutoSplitterData {
 public:
  static AutoSplitterRecord& Record();
  // Convenience accessors named like the record's fields.
  static int32_t& levelID() { return Record().levelID; }
  static int32_t& isLoading() { return Record().isLoading; }
  static int32_t& levelBeaten() { return Record().levelBeaten; }
  static double& inGameTime() { return Record().inGameTime; }
};

}  // namespace game
