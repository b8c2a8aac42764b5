#pragma once
// The language of what is on screen: a table from the game's own texts to another language's,
// applied when a text is drawn (Text widgets, input-field placeholders, the touch controls'
// labels). A widget's `text` always stays the game's own, so game code and tools read the same
// words whichever language is shown. With no table in use every text is drawn as written.
//
// Table files (data/lang/*.json): {"name": "English", "texts": {"<game text>": "<translation>"}}.
// A text is looked up whole; when it has no entry, each of its lines is looked up on its own (a
// log of several lines), and a line without an entry is drawn as written.
#include <map>
#include <string>

namespace engine {

class TextTable {
 public:
  // Reads a table file; false with `error` (the path and the reason) on bad data.
  static bool Read(const std::string& dataPath, std::map<std::string, std::string>& out, std::string& name,
                   std::string& error);
  // The same for a table's text; `dataPath` only labels the errors.
  static bool Parse(const std::string& text, const std::string& dataPath, std::map<std::string, std::string>& out,
                    std::string& name, std::string& error);
  // Puts a table in use (replacing the one before).
  static void Use(std::map<std::string, std::string> texts);
  // Back to the game's own texts.
  static void Clear();
  static bool active();
  // What is drawn for `text`.
  static std::string Translate(const std::string& text);
};

}  // namespace engine
