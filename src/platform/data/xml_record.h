#pragma once
// Plain records as XML text, in the form the common record serializers write into an in-memory
// string: the declaration `<?xml version="1.0" encoding="utf-16"?>`, the root element carrying the
// XML Schema instance (xsi) and XML Schema (xsd) namespace declarations, one element per member,
// named after the member, indented two spaces a level, one element per line. Values are the text
// of their element: booleans "true" / "false", floats in the culture-independent round-trip form
// (FormatFloat). The game's save record is written this way (see docs/save-and-splitter.md).
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct XmlNode {
  std::string name;
  std::string value;  // the element's text (leaves); ignored when writing a node with children
  std::vector<XmlNode> children;

  XmlNode() = default;
  XmlNode(std::string n, std::string v = {}) : name(std::move(n)), value(std::move(v)) {}
  XmlNode& Add(std::string n, std::string v = {}) {
    children.emplace_back(std::move(n), std::move(v));
    return children.back();
  }
  // The last child with this name (a repeated member: the later one wins), or null.
  const XmlNode* Child(std::string_view n) const;
};

class XmlRecord {
 public:
  // The whole text, without a trailing line break.
  static std::string Write(const XmlNode& root);
  // Parses well-formed XML into a tree of elements (text of each element trimmed of surrounding
  // white space; comments and processing instructions dropped). False with `error` otherwise.
  static bool Read(const std::string& text, XmlNode& root, std::string& error);

  // Floats: a point as separator whatever the locale; 7 significant digits when they read back to
  // the same float, otherwise 9; exponents as "1E-05" / "1E+20"; "INF", "-INF", "NaN".
  static std::string FormatFloat(float v);
  // Accepts what FormatFloat writes and the usual spellings of a number ("+1", "1e5", ".5"),
  // with surrounding white space. False for anything else.
  static bool ParseFloat(std::string_view text, float& out);
  static std::string FormatBool(bool v) { return v ? "true" : "false"; }
  // "true", "false", "1" or "0", with surrounding white space.
  static bool ParseBool(std::string_view text, bool& out);
};

}  // namespace engine
