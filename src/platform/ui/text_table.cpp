/*
 * Checks translation tables and swaps the drawn texts for their entries. Loading and installing
 * are separate: Read fetches a file's text and hands it to Parse, which fills the caller's map,
 * and the table on screen changes only when that map goes to Use. Translate consults this one
 * shared table on every call, so a change shows the next time a text is translated.
 */
#include "platform/ui/text_table.h"

#include <utility>

#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {
namespace {
std::map<std::string, std::string>& Table() {
  static std::map<std::string, std::string> t;
  return t;
}
}  // namespace

bool TextTable::Read(const std::string& dataPath, std::map<std::string, std::string>& out, std::string& name,
                     std::string& error) {
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return false;
  return Parse(text, dataPath, out, name, error);
}

bool TextTable::Parse(const std::string& text, const std::string& dataPath, std::map<std::string, std::string>& out,
                      std::string& name, std::string& error) {
  // With exceptions turned off, malformed input comes back as a discarded value, which the next
  // check turns into an error.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = dataPath + ": not a JSON object";
    return false;
  }
  if (!j.contains("texts") || !j["texts"].is_object()) {
    error = dataPath + ": \"texts\" must be an object of strings";
    return false;
  }
  // Collected locally so that a bad entry halfway through leaves the caller's out and name
  // untouched.
  std::map<std::string, std::string> texts;
  for (auto& [from, to] : j["texts"].items()) {
    if (!to.is_string()) {
      // The key is quoted short: a table is outside data and its keys can be of any length.
      error = dataPath + ": texts." + (from.size() > 60 ? from.substr(0, 60) + "..." : from) + ": expected a string";
      return false;
    }
    texts[from] = to.get<std::string>();
  }
  name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : dataPath;
  out = std::move(texts);
  return true;
}

// Using an empty map has the same effect as Clear: active() turns false and texts pass through
// unchanged.
void TextTable::Use(std::map<std::string, std::string> texts) { Table() = std::move(texts); }
void TextTable::Clear() { Table().clear(); }
bool TextTable::active() { return !Table().empty(); }

std::string TextTable::Translate(const std::string& text) {
  const auto& t = Table();
  if (t.empty() || text.empty()) return text;
  if (auto it = t.find(text); it != t.end()) return it->second;
  if (text.find('\n') == std::string::npos) return text;
  std::string out;
  size_t start = 0;
  // The test is <= so that a final newline survives: for "a\n" the second pass starts at 2, the
  // size, handles an empty last line and breaks.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    auto it = t.find(line);
    out += it != t.end() ? it->second : line;
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace engine
