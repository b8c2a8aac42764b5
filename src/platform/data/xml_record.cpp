/*
 * Turns a tree of XmlNode into XML text and back, and converts floats and booleans to and from the
 * text that elements hold. Writing copies the tree into a pugixml document and saves that to a
 * string. Reading parses the text, insists on a single root element, measures its depth and only
 * then converts it recursively. The functions share no state, and node values stay plain strings:
 * the caller formats them before writing and parses them after reading.
 */
#include "platform/data/xml_record.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/core/float_text.h"

namespace engine {
namespace {

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Recurses once per level of the tree. A leaf with an empty value becomes an element without
// content, which Read turns back into an empty value.
void AppendChildren(pugi::xml_node to, const XmlNode& from) {
  for (const XmlNode& c : from.children) {
    pugi::xml_node e = to.append_child(c.name.c_str());
    if (!c.children.empty())
      AppendChildren(e, c);
    else if (!c.value.empty())
      e.text().set(c.value.c_str());
  }
}

// How deep a record's elements may nest. Records are shallow (the save record is three levels);
// a text nested deeper is refused before any tree is built, so neither the conversion below nor
// the tree's destruction can run out of stack however deep a damaged or hostile text goes.
constexpr int kMaxDepth = 32;

// The depth of the deepest element under `root` (root itself is 1), walked without recursion;
// stops counting once past `limit`.
int DepthOf(const pugi::xml_node& root, int limit) {
  // With root a holding b, and b holding c, the walk starts at b on level 2 and finds c on level
  // 3, so the result is 3.
  int level = 2, deepest = 1;
  pugi::xml_node n = root.first_child();
  while (n) {
    // Text nodes take a level in the walk but do not count: text inside an element on level 32
    // sits on level 33 and is still accepted.
    if (n.type() == pugi::node_element && level > deepest) {
      deepest = level;
      if (deepest > limit) return deepest;
    }
    if (n.first_child()) {
      n = n.first_child();
      ++level;
      continue;
    }
    // Climbs until some ancestor has a next sibling. The test for root comes before its siblings
    // are looked at, so the walk cannot leave root's subtree.
    while (!n.next_sibling()) {
      n = n.parent();
      --level;
      if (n == root) return deepest;
    }
    n = n.next_sibling();
  }
  return deepest;
}

// Attributes are not carried over, so the namespace declarations that Write adds do not come back.
// Text split by child elements is joined and trimmed once at the end, which keeps white space
// between the pieces.
void Convert(const pugi::xml_node& from, XmlNode& to) {
  to.name = from.name();
  std::string text;
  for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) {
      to.children.emplace_back();
      Convert(c, to.children.back());
    } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      text += c.value();
    }
  }
  to.value = std::string(Trim(text));
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Compares bits rather than values, so a text that loses the sign of negative zero does not pass.
bool RoundTrips(const std::string& text, float v) {
  float back = 0.0f;
  return ParseFloat(text, back) && std::memcmp(&back, &v, sizeof v) == 0;
}

}  // namespace

// The pointer leads into the children vector, so adding to or removing from that vector can
// invalidate it.
const XmlNode* XmlNode::Child(std::string_view n) const {
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (it->name == n) return &*it;
  return nullptr;
}

std::string XmlRecord::Write(const XmlNode& record) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-16";
  pugi::xml_node root = doc.append_child(record.name.c_str());
  root.append_attribute("xmlns:xsi") = kXsi;
  root.append_attribute("xmlns:xsd") = kXsd;
  AppendChildren(root, record);
  StringWriter w;
  doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
  while (!w.out.empty() && (w.out.back() == '\n' || w.out.back() == '\r')) w.out.pop_back();
  return w.out;
}

bool XmlRecord::Read(const std::string& text, XmlNode& root, std::string& error) {
  pugi::xml_document doc;
  // The declaration names utf-16 (the in-memory form it was written in); the bytes are UTF-8.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    return false;
  }
  pugi::xml_node element;
  // pugixml accepts several elements at the top level, so the single root has to be enforced here.
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (element) {
      error = "more than one root element";
      return false;
    }
    element = c;
  }
  if (!element) {
    error = "no root element";
    return false;
  }
  if (DepthOf(element, kMaxDepth) > kMaxDepth) {
    error = "elements nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  // Replaced only after every check has passed: a failed Read leaves the caller's tree as it was.
  // Starting from an empty node matters because Convert appends children.
  root = XmlNode();
  Convert(element, root);
  return true;
}

std::string XmlRecord::FormatFloat(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // One third shows why nine digits may be needed: 0.3333333 reads back as a neighbouring float,
  // while 0.1 passes with the short form.
  std::string out = engine::FormatFloat(v, 7);
  if (!RoundTrips(out, v)) out = engine::FormatFloat(v, 9);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

bool XmlRecord::ParseFloat(std::string_view text, float& out) {
  std::string_view s = Trim(text);
  if (s == "INF") {
    out = INFINITY;
    return true;
  }
  if (s == "-INF") {
    out = -INFINITY;
    return true;
  }
  if (s == "NaN") {
    out = NAN;
    return true;
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Used only to look at the first character after a minus sign; s keeps the sign for the actual
  // parse.
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  // from_chars also reads "inf" and "nan" in any case; the stored form spells them as above.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.'))
    return false;
  float v = 0.0f;
  // Parses into a local, so out keeps its old value when this fails.
  if (!engine::ParseFloat(s, v)) return false;
  out = v;
  return true;
}

bool XmlRecord::ParseBool(std::string_view text, bool& out) {
  std::string_view s = Trim(text);
  if (s == "true" || s == "1") {
    out = true;
    return true;
  }
  if (s == "false" || s == "0") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace engine
