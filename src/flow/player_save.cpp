/*
 * Turns the save record into XML text and back. Serialize writes each member as a child element,
 * and Deserialize matches those elements by name, so the names in the two functions must stay in
 * step. Reading fills a fresh default record and hands it over only after the whole text has
 * parsed. TimeOf and SetTime guard access to the times, whose length may differ from the default
 * after a read.
 */
#include "flow/player_save.h"

#include <cmath>
#include <cstddef>

#include "platform/data/xml_record.h"

namespace game {

using engine::XmlNode;
using engine::XmlRecord;

namespace {

// A setting that is not a finite number (NaN or an infinity, readable in the record's format) has
// no meaning: it stands for its default, when read and when written.
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

float PlayerSave::TimeOf(int level) const {
  if (level < 0 || static_cast<size_t>(level) >= times.size()) return 0.0f;
  return times[static_cast<size_t>(level)];
}

bool PlayerSave::SetTime(int level, float seconds) {
  // Must come before the cast: -1 would become the largest size_t, adding 1 would wrap to 0, and
  // the resize would empty the array.
  if (level < 0) return false;
  // With 3 stored times, level 5 grows the array to 6; the skipped levels 3 and 4 get 0, which
  // means never finished.
  if (static_cast<size_t>(level) >= times.size()) times.resize(static_cast<size_t>(level) + 1, 0.0f);
  times[static_cast<size_t>(level)] = seconds;
  return true;
}

std::string PlayerSave::Serialize() const {
  XmlNode root("PlayerSave");
  XmlNode& t = root.Add("times");
  for (float f : times) t.Add("float", XmlRecord::FormatFloat(f));
  root.Add("cameraShake", XmlRecord::FormatBool(cameraShake));
  root.Add("motionBlur", XmlRecord::FormatBool(motionBlur));
  root.Add("slowmo", XmlRecord::FormatBool(slowmo));
  root.Add("graphics", XmlRecord::FormatBool(graphics));
  root.Add("muted", XmlRecord::FormatBool(muted));
  const PlayerSave defaults;
  root.Add("sensitivity", XmlRecord::FormatFloat(Finite(sensitivity, defaults.sensitivity)));
  root.Add("fov", XmlRecord::FormatFloat(Finite(fov, defaults.fov)));
  root.Add("volume", XmlRecord::FormatFloat(Finite(volume, defaults.volume)));
  root.Add("music", XmlRecord::FormatFloat(Finite(music, defaults.music)));
  return XmlRecord::Write(root);
}

bool PlayerSave::Deserialize(const std::string& text, PlayerSave& out, std::string& error) {
  XmlNode root;
  if (!XmlRecord::Read(text, root, error)) return false;
  if (root.name != "PlayerSave") {
    error = "the root element is <" + root.name + ">, not <PlayerSave>";
    return false;
  }
  PlayerSave s;
  for (const XmlNode& member : root.children) {
    const std::string& n = member.name;
    auto readBool = [&](bool& field) {
      if (XmlRecord::ParseBool(member.value, field)) return true;
      error = "<" + n + "> holds \"" + member.value + "\", not true or false";
      return false;
    };
    auto readFloat = [&](float& field) {
      const float fallback = field;  // the default, as nothing has been read into it yet
      if (XmlRecord::ParseFloat(member.value, field)) {
        field = Finite(field, fallback);
        return true;
      }
      error = "<" + n + "> holds \"" + member.value + "\", not a number";
      return false;
    };
    bool ok = true;
    if (n == "times") {
      // The default zeros must go first, or the read times would be appended after them and land
      // at the wrong levels. If <times> occurs twice, the last one counts.
      s.times.clear();
      for (const XmlNode& entry : member.children) {
        // A skipped element takes no index, so the times after it move up by one level.
        if (entry.name != "float") continue;
        float v = 0.0f;
        if (!XmlRecord::ParseFloat(entry.value, v)) {
          error = "<times> entry " + std::to_string(s.times.size()) + " holds \"" + entry.value + "\", not a number";
          return false;
        }
        s.times.push_back(v);
      }
    } else if (n == "cameraShake") {
      ok = readBool(s.cameraShake);
    } else if (n == "motionBlur") {
      ok = readBool(s.motionBlur);
    } else if (n == "slowmo") {
      ok = readBool(s.slowmo);
    } else if (n == "graphics") {
      ok = readBool(s.graphics);
    } else if (n == "muted") {
      ok = readBool(s.muted);
    } else if (n == "sensitivity") {
      ok = readFloat(s.sensitivity);
    } else if (n == "fov") {
      ok = readFloat(s.fov);
    } else if (n == "volume") {
      ok = readFloat(s.volume);
    } else if (n == "music") {
      ok = readFloat(s.music);
    }
    // The first bad value ends the read, with the error already set by the lambda that failed.
    if (!ok) return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace game
