// A language table (data/lang/*.json): read, put in use, and every kind of text looked up in it.
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/ui/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitEngine();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> table;
  std::string name, error;
  if (engine::TextTable::Parse(text, "lang/fuzz.json", table, name, error)) {
    std::vector<std::string> keys;
    for (const auto& [from, to] : table)
      if (keys.size() < 8) keys.push_back(from);
    engine::TextTable::Use(std::move(table));
    // Whole texts, texts of several lines (each line looked up), and texts with no entry.
    std::string lines;
    for (const std::string& k : keys) {
      (void)engine::TextTable::Translate(k);
      lines += k + "\n";
    }
    (void)engine::TextTable::Translate(lines);
    (void)engine::TextTable::Translate("\n\n");
    (void)engine::TextTable::Translate("no entry\n" + lines);
    engine::TextTable::Clear();
  }
  return 0;
}
