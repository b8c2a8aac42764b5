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
  // Quotes group words only at the start of a word; further in they are ordinary characters. A '#'
  // outside quotes ends the word and the line, so F#x gives just F. An empty pair of quotes yields
  // an empty word, which Parse refuses as a name.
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
  // strtod reads nothing from an empty string and leaves end on the terminator, which would pass
  // the test below as 0. That test also demands that the whole word was used, so "1.5s" fails, and
  // rules out infinities, NaN and values out of range.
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
      // A backslash as the last character has nothing to escape, so the loop is left and the text
      // counts as unterminated.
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
  applied_.clear();
  next_ = nextStep_ = nextDevices_ = 0;
  lastFrame_ = 0.0;
  lookRates_.clear();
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
  applied_.assign(events_.size(), 0);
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

namespace {
// The slack covers clocks summed from single-precision steps and frames (far below a frame).
constexpr double kSlack = 2e-4;
// Scripts were written against frames of 1/60 s: an event takes effect at the first such frame
// at or after its time, and reaches the steps that follow that moment, at every frame rate.
double Due(const InputScript::Event& e) { return std::ceil(e.time * 60.0 - 1e-3) / 60.0; }
}  // namespace

void InputScript::Apply(const Event& e) {
  InputSource& src = Input::Source("script");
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

template <class Pick> void InputScript::ApplyPicked(double now, size_t& cursor, Pick pick) {
  while (cursor < events_.size() && Due(events_[cursor]) <= now + kSlack) {
    const size_t i = cursor++;
    if (applied_[i] || !pick(events_[i])) continue;
    applied_[i] = 1;
    Apply(events_[i]);
  }
}

void InputScript::ApplyStepUntil(double now) {
  // Strictly before the step's moment: an event due exactly there reaches the next step, as it
  // did when a 60 fps frame applied it after that moment's step had run.
  ApplyPicked(now - 2.0 * kSlack, nextStep_, [](const Event& e) {
    return e.kind == Event::Kind::Down || e.kind == Event::Kind::Up ||
           (e.kind == Event::Kind::Axis && !IsLookAxis(e.name));
  });
}

void InputScript::ApplyDevicesUntil(double now) {
  ApplyPicked(now, nextDevices_, [](const Event& e) {
    return e.kind != Event::Kind::Down && e.kind != Event::Kind::Up && e.kind != Event::Kind::Axis;
  });
}

void InputScript::ApplyUntil(double now) {
  // The look axes' motion since the last frame, piece by piece between their changes.
  std::vector<std::pair<std::string, double>> motion;
  for (const auto& [name, rate] : lookRates_) motion.emplace_back(name, 0.0);
  double at = std::min(lastFrame_, now);
  auto advance = [&](double to) {
    if (to <= at) return;
    for (size_t k = 0; k < lookRates_.size(); ++k) motion[k].second += lookRates_[k].second * 60.0 * (to - at);
    at = to;
  };
  while (next_ < events_.size() && Due(events_[next_]) <= now + kSlack) {
    const size_t i = next_++;
    const Event& e = events_[i];
    if (e.kind == Event::Kind::Axis && IsLookAxis(e.name)) {
      advance(std::min(Due(e), now));
      auto it = std::find_if(lookRates_.begin(), lookRates_.end(), [&](const auto& r) { return r.first == e.name; });
      if (it == lookRates_.end()) {
        lookRates_.emplace_back(e.name, e.value);
        motion.emplace_back(e.name, 0.0);
      } else {
        it->second = e.value;
      }
      continue;
    }
    if (applied_[i]) continue;
    applied_[i] = 1;
    Apply(e);
  }
  advance(now);
  lastFrame_ = std::max(lastFrame_, now);
  InputSource& src = Input::Source("script");
  // Held over a huge span of time the motion can pass what a float holds.
  constexpr double kMax = std::numeric_limits<float>::max();
  for (const auto& [name, value] : motion) src.SetAxis(name, static_cast<float>(std::clamp(value, -kMax, kMax)));
}

}  // namespace engine
