#include "platform/input/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/input/input.h"
#include "platform/input/input_devices.h"

namespace engine {
namespace {

// Splits a line into words; double quotes group words with spaces.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unterminated quoted name";
        return false;
      }
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#') ++i;
    out.push_back(line.substr(start, i - start));
  }
  return true;
}

bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && errno == 0 && std::isfinite(v);
}

// The quoted text of a `text` line, from `from` on: "..." with \" \\ \t and \n escapes, then
// nothing but spaces or a comment.
bool QuotedText(const std::string& line, size_t from, std::string& out, std::string& error) {
  size_t i = line.find_first_not_of(" \t", from);
  if (i == std::string::npos || line[i] != '"') {
    error = "expected: <seconds> text \"characters\"";
    return false;
  }
  out.clear();
  for (++i; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      const size_t rest = line.find_first_not_of(" \t", i + 1);
      if (rest != std::string::npos && line[rest] != '#') {
        error = "unexpected words after the quoted text";
        return false;
      }
      return true;
    }
    if (c == '\\') {
      if (++i >= line.size()) break;
      switch (line[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        default: error = std::string("unknown escape \\") + line[i] + " (use \\\" \\\\ \\t or \\n)"; return false;
      }
      continue;
    }
    out += c;
  }
  error = "unterminated quoted text";
  return false;
}

}  // namespace

bool InputScript::Parse(const std::string& text, const std::string& label, std::string& error) {
  events_.clear();
  next_ = 0;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = label + ":" + std::to_string(lineNo) + ": " + why;
    events_.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> words;
    std::string why;
    {
      // A text line is read on its own: its quoted characters may hold anything.
      std::istringstream head(line);
      std::string timeWord, verbWord;
      head >> timeWord >> verbWord;
      if (verbWord == "text" && !timeWord.empty() && timeWord[0] != '#') {
        Event e;
        e.line = lineNo;
        if (!ParseNumber(timeWord, e.time) || e.time < 0)
          return fail("expected a time in seconds, got \"" + timeWord + "\"");
        const size_t at = line.find("text", line.find(timeWord) + timeWord.size());
        if (!QuotedText(line, at + 4, e.name, why)) return fail(why);
        e.kind = Event::Kind::Text;
        events_.push_back(e);
        continue;
      }
    }
    if (!Tokenize(line, words, why)) return fail(why);
    if (words.empty()) continue;
    Event e;
    e.line = lineNo;
    if (!ParseNumber(words[0], e.time) || e.time < 0) return fail("expected a time in seconds, got \"" + words[0] + "\"");
    if (words.size() < 2) return fail("expected axis, down, up, key, pad or text after the time");
    const std::string& verb = words[1];
    if (verb == "axis") {
      if (words.size() != 4) return fail("expected: <seconds> axis <name> <value>");
      double v;
      if (!ParseNumber(words[3], v)) return fail("expected a number for the axis value, got \"" + words[3] + "\"");
      if (std::fabs(v) > std::numeric_limits<float>::max()) return fail("axis value " + words[3] + " is out of range");
      e.kind = Event::Kind::Axis;
      e.value = static_cast<float>(v);
    } else if (verb == "down" || verb == "up") {
      if (words.size() != 3) return fail("expected: <seconds> " + verb + " <name>");
      e.kind = verb == "down" ? Event::Kind::Down : Event::Kind::Up;
    } else if (verb == "key" || verb == "pad") {
      if (words.size() != 4 || (words[3] != "down" && words[3] != "up"))
        return fail("expected: <seconds> " + verb + " <name> down|up");
      const bool down = words[3] == "down";
      e.kind = verb == "key" ? (down ? Event::Kind::KeyDown : Event::Kind::KeyUp)
                             : (down ? Event::Kind::PadDown : Event::Kind::PadUp);
    } else {
      return fail("unknown event \"" + verb + "\" (expected axis, down, up, key, pad or text)");
    }
    e.name = words[2];
    if (e.name.empty()) return fail("empty name");
    events_.push_back(e);
  }
  std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
  return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error) {
  // A folder opens as a stream that reads nothing, which would pass as an empty script.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a folder, not an input script";
    return false;
  }
  // A pipe or a device (/dev/zero) would block the open or never end: only regular files are read.
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    error = path + ": not a regular file, not an input script";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot open input script";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (f.bad()) {
    error = path + ": cannot read input script";
    return false;
  }
  return Parse(ss.str(), path, error);
}

void InputScript::ApplyUntil(double now) {
  InputSource& src = Input::Source("script");
  while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
    const Event& e = events_[next_++];
    switch (e.kind) {
      case Event::Kind::Axis: src.SetAxis(e.name, e.value); break;
      case Event::Kind::Down: src.Press(e.name); break;
      case Event::Kind::Up: src.Release(e.name); break;
      case Event::Kind::KeyDown: InputDevices::InjectKey(e.name, true); break;
      case Event::Kind::KeyUp: InputDevices::InjectKey(e.name, false); break;
      case Event::Kind::PadDown:
        if (!padConnected_) InputDevices::InjectGamepadConnected(0, true);
        padConnected_ = true;
        InputDevices::InjectGamepadButton(0, e.name, true);
        break;
      case Event::Kind::PadUp: InputDevices::InjectGamepadButton(0, e.name, false); break;
      case Event::Kind::Text: InputDevices::InjectText(e.name); break;
    }
  }
}

}  // namespace engine
