/*
 * Turns the controls' JSON into an InputMap and refuses what it does not know. InputMap::Load
 * fetches the text, ParseText makes JSON of it, and Parse hands each top-level section to its own
 * parser, which checks the keys before it reads values. A value that is absent keeps its struct
 * default. The first error ends the parse and comes back as false with a string naming the JSON
 * path. All sections fill a local map that is moved out at the very end, so a failed parse leaves
 * the caller's map as it was.
 */
#include "platform/input/input_map.h"

#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {
namespace {

bool Fail(std::string& err, const std::string& path, const std::string& why) {
  err = path + ": " + why;
  return false;
}

// Makes a misspelt key such as "deadzone" for "deadZone" an error instead of a setting that does
// nothing. The object test comes first because callers go on to look up keys in j.
bool CheckKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& path, std::string& err) {
  if (!j.is_object()) return Fail(err, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) return Fail(err, path, "unknown key \"" + it.key() + "\"");
  }
  return true;
}

// An absent key counts as success and leaves out alone, which is how the struct defaults survive.
// False means the key is there but its value was refused.
bool Number(const Json& j, const char* key, float& out, const std::string& path, std::string& err) {
  if (!j.contains(key)) return true;
  std::string why;
  if (!JsonToFloat(j[key], out, why)) return Fail(err, path + "." + key, why);
  return true;
}

// Writes n floats in a row from out, so callers pass the x of a Vector2 with n = 2 or of a Vector4
// with n = 4 and rely on the members lying side by side. A bad third element of the look zone is
// reported as "touch.look.zone[2]"; the two before it are already stored by then.
bool Vec(const Json& j, const char* key, float* out, int n, const std::string& path, std::string& err) {
  if (!j.contains(key)) return true;
  const Json& v = j[key];
  if (!v.is_array() || static_cast<int>(v.size()) != n) return Fail(err, path + "." + key, "expected " + std::to_string(n) + " numbers");
  for (int i = 0; i < n; ++i) {
    std::string why;
    if (!JsonToFloat(v[i], out[i], why)) return Fail(err, path + "." + key + "[" + std::to_string(i) + "]", why);
  }
  return true;
}

// {"Space": "Jump", "C": ["Crouch", "Slide"]}
bool ButtonTable(const Json& j, std::map<std::string, std::vector<std::string>>& out, const std::string& path,
                 std::string& err) {
  if (!j.is_object()) return Fail(err, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    // The entry is made before its value is checked, so an empty list leaves a key that is present
    // but has no buttons.
    auto& list = out[it.key()];
    if (it->is_string()) {
      list.push_back(it->get<std::string>());
    } else if (it->is_array()) {
      for (const Json& e : *it) {
        if (!e.is_string()) return Fail(err, path + "." + it.key(), "expected button names");
        list.push_back(e.get<std::string>());
      }
    } else {
      return Fail(err, path + "." + it.key(), "expected a button name or a list of them");
    }
  }
  return true;
}

// The file lists keys under each axis, while KeyboardMouse looks up axes by held key, so the table
// is turned round here: "Horizontal" with positive ["D"] and negative ["A"] becomes keyAxes["D"] =
// Horizontal +1 and keyAxes["A"] = Horizontal -1.
bool ParseKeyboard(const Json& j, InputMap& m, std::string& err) {
  const std::string path = "keyboard";
  if (!CheckKeys(j, {"buttons", "axes", "reportKeyNames"}, path, err)) return false;
  if (j.contains("buttons") && !ButtonTable(j["buttons"], m.keyButtons, path + ".buttons", err)) return false;
  if (j.contains("reportKeyNames")) {
    if (!j["reportKeyNames"].is_boolean()) return Fail(err, path + ".reportKeyNames", "expected true or false");
    m.reportKeyNames = j["reportKeyNames"].get<bool>();
  }
  if (j.contains("axes")) {
    const Json& axes = j["axes"];
    if (!axes.is_object()) return Fail(err, path + ".axes", "expected an object");
    for (auto it = axes.begin(); it != axes.end(); ++it) {
      const std::string ap = path + ".axes." + it.key();
      if (!CheckKeys(*it, {"positive", "negative"}, ap, err)) return false;
      for (const char* side : {"positive", "negative"}) {
        if (!it->contains(side)) continue;
        const Json& keys = (*it)[side];
        if (!keys.is_array()) return Fail(err, ap + "." + side, "expected a list of key names");
        for (const Json& k : keys) {
          if (!k.is_string()) return Fail(err, ap + "." + side, "expected key names");
          // The first letter tells the sides apart, as the loop runs over just these two names.
          // Contributions are appended because one key may serve several axes.
          m.keyAxes[k.get<std::string>()].push_back({it.key(), side[0] == 'p' ? 1.0f : -1.0f});
        }
      }
    }
  }
  return true;
}

bool ParseMouse(const Json& j, InputMap& m, std::string& err) {
  if (!CheckKeys(j, {"buttons", "lookScale", "invertY"}, "mouse", err)) return false;
  if (j.contains("buttons") && !ButtonTable(j["buttons"], m.mouseButtons, "mouse.buttons", err)) return false;
  if (!Number(j, "lookScale", m.mouseLookScale, "mouse", err)) return false;
  if (j.contains("invertY")) {
    if (!j["invertY"].is_boolean()) return Fail(err, "mouse.invertY", "expected true or false");
    m.invertMouseY = j["invertY"].get<bool>();
  }
  return true;
}

bool ParseGamepad(const Json& j, InputMap& m, std::string& err) {
  if (!CheckKeys(j, {"buttons", "axes", "deadZone", "triggerThreshold"}, "gamepad", err)) return false;
  if (j.contains("buttons") && !ButtonTable(j["buttons"], m.padButtons, "gamepad.buttons", err)) return false;
  if (!Number(j, "deadZone", m.padDeadZone, "gamepad", err)) return false;
  if (!Number(j, "triggerThreshold", m.triggerThreshold, "gamepad", err)) return false;
  if (j.contains("axes")) {
    const Json& axes = j["axes"];
    if (!axes.is_object()) return Fail(err, "gamepad.axes", "expected an object");
    for (auto it = axes.begin(); it != axes.end(); ++it) {
      const std::string ap = "gamepad.axes." + it.key();
      // Reads one contribution. "axis" is required since it names the target; scale, rate and
      // exponent fall back to 1, 0 and 1. The scale is stored in value, the field that holds +1 or
      // -1 for keys.
      auto one = [&](const Json& e) -> bool {
        if (!CheckKeys(e, {"axis", "scale", "rate", "exponent"}, ap, err)) return false;
        if (!e.contains("axis") || !e["axis"].is_string()) return Fail(err, ap, "needs an \"axis\" name");
        AxisContribution c;
        c.axis = e["axis"].get<std::string>();
        if (!Number(e, "scale", c.value, ap, err) || !Number(e, "rate", c.rate, ap, err) ||
            !Number(e, "exponent", c.exponent, ap, err))
          return false;
        m.padAxes[it.key()].push_back(c);
        return true;
      };
      // Takes one object or a list of them. Any other value also goes to one(), where CheckKeys
      // turns it down as not an object.
      if (it->is_array()) {
        for (const Json& e : *it)
          if (!one(e)) return false;
      } else if (!one(*it)) {
        return false;
      }
    }
  }
  return true;
}

bool ParseTouch(const Json& j, TouchLayout& t, std::string& err) {
  const std::string path = "touch";
  if (!CheckKeys(j, {"referenceResolution", "matchWidthOrHeight", "safeArea", "opacity", "moveStick", "look", "buttons"},
                 path, err))
    return false;
  if (!Vec(j, "referenceResolution", &t.referenceResolution.x, 2, path, err)) return false;
  if (!Number(j, "matchWidthOrHeight", t.matchWidthOrHeight, path, err)) return false;
  if (!Number(j, "opacity", t.opacity, path, err)) return false;
  if (j.contains("safeArea")) {
    const Json& s = j["safeArea"];
    if (!CheckKeys(s, {"left", "top", "right", "bottom"}, path + ".safeArea", err)) return false;
    if (!Number(s, "left", t.left, path + ".safeArea", err) || !Number(s, "top", t.top, path + ".safeArea", err) ||
        !Number(s, "right", t.right, path + ".safeArea", err) || !Number(s, "bottom", t.bottom, path + ".safeArea", err))
      return false;
  }
  if (j.contains("moveStick")) {
    const Json& s = j["moveStick"];
    const std::string sp = path + ".moveStick";
    if (!CheckKeys(s, {"zone", "radius", "deadZone", "rest", "portraitRest"}, sp, err)) return false;
    if (!Vec(s, "zone", &t.stickZone.x, 4, sp, err) || !Number(s, "radius", t.stickRadius, sp, err) ||
        !Number(s, "deadZone", t.stickDeadZone, sp, err) || !Vec(s, "rest", &t.stickRest.x, 2, sp, err) ||
        !Vec(s, "portraitRest", &t.stickRestPortrait.x, 2, sp, err))
      return false;
    // Tested after the read, so it covers the value in use: with no "radius" key the default of
    // 150 passes.
    if (t.stickRadius <= 0) return Fail(err, sp + ".radius", "must be positive");
  }
  if (j.contains("look")) {
    const Json& s = j["look"];
    if (!CheckKeys(s, {"zone", "scale"}, path + ".look", err)) return false;
    if (!Vec(s, "zone", &t.lookZone.x, 4, path + ".look", err) || !Number(s, "scale", t.lookScale, path + ".look", err))
      return false;
  }
  if (j.contains("buttons")) {
    const Json& list = j["buttons"];
    if (!list.is_array()) return Fail(err, path + ".buttons", "expected a list");
    // A list in the file is the whole set of buttons, so it replaces what t holds. Without a
    // "buttons" key the set is left alone.
    t.buttons.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string bp = path + ".buttons[" + std::to_string(i) + "]";
      const Json& b = list[i];
      if (!CheckKeys(b, {"id", "input", "label", "anchor", "position", "radius", "portrait", "linked", "hidden"}, bp,
                     err))
        return false;
      TouchButtonLayout l;
      if (!b.contains("id") || !b["id"].is_string() || !b.contains("input") || !b["input"].is_string())
        return Fail(err, bp, "needs \"id\" and \"input\" strings");
      l.id = b["id"].get<std::string>();
      l.input = b["input"].get<std::string>();
      if (b.contains("label")) {
        if (!b["label"].is_string()) return Fail(err, bp + ".label", "expected a string");
        l.label = b["label"].get<std::string>();
      }
      for (const char* flag : {"linked", "hidden"}) {
        if (!b.contains(flag)) continue;
        if (!b[flag].is_boolean()) return Fail(err, bp + "." + flag, "expected true or false");
        (flag[0] == 'l' ? l.linked : l.hidden) = b[flag].get<bool>();
      }
      if (b.contains("portrait")) {
        const Json& p = b["portrait"];
        const std::string pp = bp + ".portrait";
        if (!CheckKeys(p, {"anchor", "position"}, pp, err)) return false;
        l.hasPortrait = true;
        // l.anchor still holds its default here, because the button's own "anchor" is read further
        // down. The next statement therefore reads that anchor into portraitAnchor first and then
        // lays the portrait one over it: anchor [1, 1] with a portrait that gives only a position
        // yields a portrait anchor of (1, 1). The position is not inherited and stays (0, 0) when
        // left out.
        l.portraitAnchor = l.anchor;
        if (!Vec(b, "anchor", &l.portraitAnchor.x, 2, bp, err) || !Vec(p, "anchor", &l.portraitAnchor.x, 2, pp, err) ||
            !Vec(p, "position", &l.portraitPosition.x, 2, pp, err))
          return false;
      }
      if (!Vec(b, "anchor", &l.anchor.x, 2, bp, err) || !Vec(b, "position", &l.position.x, 2, bp, err) ||
          !Number(b, "radius", l.radius, bp, err))
        return false;
      if (l.radius <= 0) return Fail(err, bp + ".radius", "must be positive");
      t.buttons.push_back(l);
    }
  }
  return true;
}

}  // namespace

// Starts from a fresh InputMap, so a file replaces earlier controls and does not add to them. A
// section left out has the struct defaults, which for the key, mouse and pad tables means empty.
// silentKeys is not read from the file.
bool InputMap::Parse(const DataValue& data, InputMap& out, std::string& err) {
  const Json& j = data.json();
  InputMap m;
  if (!CheckKeys(j, {"keyboard", "mouse", "gamepad", "touch"}, "input", err)) return false;
  if (j.contains("keyboard") && !ParseKeyboard(j["keyboard"], m, err)) return false;
  if (j.contains("mouse") && !ParseMouse(j["mouse"], m, err)) return false;
  if (j.contains("gamepad") && !ParseGamepad(j["gamepad"], m, err)) return false;
  if (j.contains("touch") && !ParseTouch(j["touch"], m.touch, err)) return false;
  out = std::move(m);
  return true;
}

bool InputMap::ParseText(const std::string& text, const std::string& label, InputMap& out, std::string& err) {
  return CatchJsonErrors(label, err, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, err)) return false;
    // Parse does not know the file's name, so its message goes to a separate string and gets the
    // label in front, as in "data/input.json: touch.moveStick.radius: must be positive".
    // ParseJsonText receives the label itself, so its error is passed on unchanged.
    std::string inner;
    if (!Parse(j, out, inner)) {
      err = label + ": " + inner;
      return false;
    }
    return true;
  });
}

bool InputMap::Load(const std::string& dataPath, InputMap& out, std::string& err) {
  std::string text;
  if (!Assets::ReadText(dataPath, text, err)) return false;
  return ParseText(text, dataPath, out, err);
}

}  // namespace engine
