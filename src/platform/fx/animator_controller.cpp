/*
 * Builds animator controllers from JSON and samples their keyframe curves. Load reads a data file
 * through a cache, FromText parses the text and FromData does the building; the static Read
 * helpers each fill one part and report the JSON path of the first problem. Building goes in a
 * fixed order: parameters and clips, then all states, then the links between states, because links
 * are stored as indexes into the state list. Cues and keys are sorted here, and the animator's cue
 * scan and Sample depend on that order. A failure gives a null pointer, never a half-built
 * controller.
 */
#include "platform/fx/animator_controller.h"

#include <algorithm>

#include "platform/data/assets.h"
#include "platform/data/json.h"

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<AnimatorController>>& Cache() {
  static std::map<std::string, std::shared_ptr<AnimatorController>> cache;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    // Registered once, on the first use of the cache. Clearing drops only the map's shared
    // pointers, so an animator that holds a controller keeps it until it lets go.
    Assets::OnClear([] { Cache().clear(); });
  }
  return cache;
}

// Parse helpers: each returns false with `err` naming the JSON path.
bool Fail(std::string& err, const std::string& where, const std::string& why) {
  err = where + ": " + why;
  return false;
}

// A missing key is a success that leaves out alone, so the caller puts the default there
// beforehand: ReadClip passes the computed length, FromData the state's initial speed.
bool ReadNumber(const Json& j, const char* key, float& out, const std::string& where, std::string& err) {
  if (!j.contains(key)) return true;
  std::string why;
  if (!JsonToFloat(j[key], out, why)) return Fail(err, where + "." + key, why);
  return true;
}

bool ReadKeys(const Json& j, const std::string& where, std::vector<AnimationKey>& out, std::string& err) {
  if (!j.is_array()) return Fail(err, where, "expected a list of [time, x, y, z] keys");
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& k = j[i];
    // Nested labels build up the full path, so a bad x in the third position key of a clip "walk"
    // is reported at clips.walk.curves[0].position[2][1].
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!k.is_array() || k.size() != 4) return Fail(err, at, "expected [time, x, y, z]");
    float f[4];
    std::string why;
    for (size_t n = 0; n < 4; ++n)
      if (!JsonToFloat(k[n], f[n], why)) return Fail(err, at + "[" + std::to_string(n) + "]", why);
    out.push_back({f[0], Vector3(f[1], f[2], f[3])});
  }
  // Keys may stand in any order in the file. The stable sort keeps keys of equal time in file
  // order, which lets two of them make a sudden step in Sample.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return true;
}

// The required flag matters only for a missing key; a value that is there but not a string, null
// included, is an error either way.
bool ReadString(const Json& j, const char* key, std::string& out, const std::string& where, std::string& err,
                bool required) {
  if (!j.contains(key)) return required ? Fail(err, where, std::string("missing \"") + key + "\"") : true;
  if (!j[key].is_string()) return Fail(err, where + "." + key, "expected a string");
  out = j[key].get<std::string>();
  return true;
}

// Gathers curves, events and the two on/off tracks into one clip. Everything that acts at a moment
// ends up in the single cue list, whatever section it came from, and maxTime follows the latest
// time seen so that the length can be derived at the end.
bool ReadClip(const Json& j, const std::string& name, const std::string& where, AnimationClip& clip,
              std::string& err) {
  if (!j.is_object()) return Fail(err, where, "expected a clip object");
  clip.name = name;
  float maxTime = 0.0f;
  if (j.contains("curves")) {
    const Json& cs = j["curves"];
    if (!cs.is_array()) return Fail(err, where + ".curves", "expected a list");
    for (size_t i = 0; i < cs.size(); ++i) {
      const std::string at = where + ".curves[" + std::to_string(i) + "]";
      if (!cs[i].is_object()) return Fail(err, at, "expected an object");
      AnimationCurve c;
      if (!ReadString(cs[i], "path", c.path, at, err, false)) return false;
      for (const char* key : {"position", "rotation", "scale"}) {
        if (!cs[i].contains(key)) continue;
        // The first letters p, r and s are enough to tell the three channel names apart.
        auto& keys = key[0] == 'p' ? c.position : key[0] == 'r' ? c.rotation : c.scale;
        if (!ReadKeys(cs[i][key], at + "." + key, keys, err)) return false;
        // back() is the latest key only because ReadKeys has just sorted the list.
        if (!keys.empty()) maxTime = std::max(maxTime, keys.back().time);
      }
      clip.curves.push_back(std::move(c));
    }
  }
  if (j.contains("events")) {
    const Json& es = j["events"];
    if (!es.is_array()) return Fail(err, where + ".events", "expected a list");
    for (size_t i = 0; i < es.size(); ++i) {
      const std::string at = where + ".events[" + std::to_string(i) + "]";
      const Json& e = es[i];
      if (!e.is_object()) return Fail(err, at, "expected an object");
      AnimationCue cue;
      if (!e.contains("time") || !e["time"].is_number()) return Fail(err, at, "missing a number \"time\"");
      std::string why;
      if (!JsonToFloat(e["time"], cue.time, why)) return Fail(err, at + ".time", why);
      if (!ReadString(e, "path", cue.path, at, err, false)) return false;
      if (!ReadString(e, "component", cue.component, at, err, false)) return false;
      // When an event has both "method" and "field", the method is used and the field is ignored.
      if (e.contains("method")) {
        cue.kind = AnimationCue::Kind::Method;
        if (!ReadString(e, "method", cue.name, at, err, true)) return false;
        bool given = false;
        if (!CallArgsFromData(e, cue.args, given, why)) return Fail(err, at, why);
      } else if (e.contains("field")) {
        cue.kind = AnimationCue::Kind::Field;
        if (!ReadString(e, "field", cue.name, at, err, true)) return false;
        if (!e.contains("value")) return Fail(err, at, "a field event needs a \"value\"");
        // The value stays as raw JSON because the field's type is known only when the cue finds
        // its component; FireCue converts it then. Copies of the cue share the one tree.
        auto tree = std::make_shared<DataTree>();
        tree->json = e["value"];
        cue.value = std::move(tree);
      } else {
        return Fail(err, at, "an event names a \"method\" or a \"field\"");
      }
      maxTime = std::max(maxTime, cue.time);
      clip.cues.push_back(std::move(cue));
    }
  }
  // Each key becomes a cue of its own: the keys [0, true] and [0.5, false] give one cue that
  // switches on at 0 and one that switches off at 0.5.
  for (const char* trackKey : {"active", "enabled"}) {
    if (!j.contains(trackKey)) continue;
    const bool enabledTrack = trackKey[0] == 'e';
    const Json& ts = j[trackKey];
    if (!ts.is_array()) return Fail(err, where + "." + trackKey, "expected a list");
    for (size_t i = 0; i < ts.size(); ++i) {
      const std::string at = where + "." + trackKey + "[" + std::to_string(i) + "]";
      const Json& tr = ts[i];
      if (!tr.is_object()) return Fail(err, at, "expected an object");
      AnimationCue base;
      base.kind = enabledTrack ? AnimationCue::Kind::Enabled : AnimationCue::Kind::Active;
      if (!ReadString(tr, "path", base.path, at, err, false)) return false;
      // An "enabled" track must name a component type, while an "active" track acts on the whole
      // object and may leave it out.
      if (!ReadString(tr, "component", base.component, at, err, enabledTrack)) return false;
      if (!tr.contains("keys") || !tr["keys"].is_array()) return Fail(err, at, "missing a list \"keys\"");
      for (size_t k = 0; k < tr["keys"].size(); ++k) {
        const Json& key = tr["keys"][k];
        const std::string kat = at + ".keys[" + std::to_string(k) + "]";
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_boolean())
          return Fail(err, kat, "expected [time, true/false]");
        // Copying base gives each key the track's kind, path and component; only time and on
        // differ.
        AnimationCue cue = base;
        std::string why;
        if (!JsonToFloat(key[0], cue.time, why)) return Fail(err, kat + "[0]", why);
        cue.on = key[1].get<bool>();
        maxTime = std::max(maxTime, cue.time);
        clip.cues.push_back(std::move(cue));
      }
    }
  }
  // FireCues stops at the first cue past its range, so the list must be in time order. Cues at the
  // same time keep the order in which they were added: events, then "active" keys, then "enabled"
  // keys.
  std::stable_sort(clip.cues.begin(), clip.cues.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // The derived length is the latest key or cue: curve keys up to 0.5 and an event at 0.8 give
  // 0.8. An explicit "length" of 2 would hold the last pose for the rest, and one of 0.6 would
  // keep the event from firing, since playback stops or wraps at the length.
  clip.length = maxTime;
  if (!ReadNumber(j, "length", clip.length, where, err)) return false;
  if (clip.length < 0.0f) return Fail(err, where + ".length", "must not be negative");
  return true;
}

// Resolves target names through stateIndex, so it can run only after every state has been indexed.
// List order is kept, as PickTransition takes the first match.
bool ReadTransitions(const Json& j, const std::string& where, const std::map<std::string, int>& stateIndex,
                     const std::map<std::string, bool>& params, std::vector<AnimatorTransition>& out,
                     std::string& err) {
  if (!j.is_array()) return Fail(err, where, "expected a list");
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    const Json& tj = j[i];
    if (!tj.is_object()) return Fail(err, at, "expected an object");
    AnimatorTransition t;
    std::string to;
    if (!ReadString(tj, "to", to, at, err, true)) return false;
    auto it = stateIndex.find(to);
    if (it == stateIndex.end()) return Fail(err, at + ".to", "no state named \"" + to + "\"");
    t.to = it->second;
    if (tj.contains("conditions")) {
      const Json& cs = tj["conditions"];
      if (!cs.is_array()) return Fail(err, at + ".conditions", "expected a list");
      for (size_t c = 0; c < cs.size(); ++c) {
        const std::string cat = at + ".conditions[" + std::to_string(c) + "]";
        AnimatorCondition cond;
        if (!cs[c].is_object()) return Fail(err, cat, "expected {\"param\", \"value\"}");
        if (!ReadString(cs[c], "param", cond.param, cat, err, true)) return false;
        // Checked at load time because GetBool reads an unknown parameter as false, which would
        // hide a misspelt name.
        if (!params.count(cond.param)) return Fail(err, cat + ".param", "no parameter named \"" + cond.param + "\"");
        // Without "value" the condition keeps the default of AnimatorCondition.
        if (cs[c].contains("value")) {
          if (!cs[c]["value"].is_boolean()) return Fail(err, cat + ".value", "expected true or false");
          cond.value = cs[c]["value"].get<bool>();
        }
        t.conditions.push_back(cond);
      }
    }
    // A null exitTime counts as absent.
    if (tj.contains("exitTime") && !tj["exitTime"].is_null()) {
      std::string why;
      if (!JsonToFloat(tj["exitTime"], t.exitTime, why)) return Fail(err, at + ".exitTime", why);
      t.hasExitTime = true;
    }
    // With neither, the transition would hold at every check and the state would be left as soon
    // as it was entered.
    if (t.conditions.empty() && !t.hasExitTime)
      return Fail(err, at, "a transition needs conditions or an exit time");
    out.push_back(std::move(t));
  }
  return true;
}
}  // namespace

// Returns the index that Enter and the transitions use, or -1. FromData refuses duplicate names,
// so there is at most one match.
int AnimatorController::FindState(const std::string& name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& dataPath, std::string& error) {
  auto& cache = Cache();
  // Callers asking for the same path share one controller object until the cache is cleared.
  if (auto it = cache.find(dataPath); it != cache.end()) return it->second;
  std::string text;
  if (!Assets::ReadText(dataPath, text, error)) return nullptr;
  auto c = FromText(text, dataPath, error);
  // Failures are not cached, so a later Load reads the file again.
  if (!c) return nullptr;
  c->path_ = dataPath;
  cache[dataPath] = c;
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromText(const std::string& text, const std::string& label,
                                                                 std::string& error) {
  std::shared_ptr<AnimatorController> c;
  // The callback reports only success or failure; the controller itself comes out through the
  // captured c, which is dropped when ok is false.
  const bool ok = CatchJsonErrors(label, error, [&] {
    Json j;
    if (!ParseJsonText(text, label, j, error)) return false;
    c = FromData(j, label, error);
    return c != nullptr;
  });
  return ok ? c : nullptr;
}

// Validates while it builds and stops at the first problem. Helpers write the JSON path and reason
// into err, and fail() puts the label in front before returning null.
std::shared_ptr<AnimatorController> AnimatorController::FromData(const DataValue& data, const std::string& label,
                                                                 std::string& error) {
  const Json& j = data.json();
  auto c = std::make_shared<AnimatorController>();
  c->path_ = label;
  std::string err;
  auto fail = [&]() -> std::shared_ptr<AnimatorController> {
    error = label + ": " + err;
    return nullptr;
  };
  if (!j.is_object()) {
    err = "expected an object";
    return fail();
  }
  if (j.contains("parameters")) {
    const Json& ps = j["parameters"];
    if (!ps.is_object()) { err = "parameters: expected {\"name\": default}"; return fail(); }
    for (auto& [name, v] : ps.items()) {
      if (!v.is_boolean()) { err = "parameters." + name + ": expected true or false"; return fail(); }
      c->parameters_[name] = v.get<bool>();
    }
  }
  // Named clips are held by shared pointer, so several states can use one clip without copying it.
  std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  if (j.contains("clips")) {
    if (!j["clips"].is_object()) { err = "clips: expected {\"name\": clip}"; return fail(); }
    for (auto& [name, cj] : j["clips"].items()) {
      auto clip = std::make_shared<AnimationClip>();
      if (!ReadClip(cj, name, "clips." + name, *clip, err)) return fail();
      clips[name] = clip;
    }
  }
  // An empty list is refused because the animator needs a state to enter.
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
    err = "states: expected a non-empty list";
    return fail();
  }
  const Json& sj = j["states"];
  std::map<std::string, int> index;
  for (size_t i = 0; i < sj.size(); ++i) {
    const std::string at = "states[" + std::to_string(i) + "]";
    if (!sj[i].is_object()) { err = at + ": expected an object"; return fail(); }
    AnimatorState s;
    if (!ReadString(sj[i], "name", s.name, at, err, true)) return fail();
    if (index.count(s.name)) { err = at + ".name: a second state named \"" + s.name + "\""; return fail(); }
    // Each round either adds one state or returns, so i is also the state's position in states_;
    // the second pass relies on this too.
    index[s.name] = static_cast<int>(i);
    if (sj[i].contains("clip")) {
      const Json& cl = sj[i]["clip"];
      if (cl.is_string()) {
        auto it = clips.find(cl.get<std::string>());
        if (it == clips.end()) { err = at + ".clip: no clip named \"" + cl.get<std::string>() + "\""; return fail(); }
        s.clip = it->second;
      } else if (!cl.is_null()) {
        // A clip written inside the state belongs to it alone and takes the state's name.
        auto clip = std::make_shared<AnimationClip>();
        if (!ReadClip(cl, s.name, at + ".clip", *clip, err)) return fail();
        s.clip = clip;
      }
    }
    if (!ReadNumber(sj[i], "speed", s.speed, at, err)) return fail();
    // Zero is allowed and freezes the state; a negative speed would run time backwards, while
    // FireCues scans from an earlier time to a later one.
    if (s.speed < 0.0f) { err = at + ".speed: must not be negative"; return fail(); }
    if (sj[i].contains("loop")) {
      if (!sj[i]["loop"].is_boolean()) { err = at + ".loop: expected true or false"; return fail(); }
      s.loop = sj[i]["loop"].get<bool>();
    }
    c->states_.push_back(std::move(s));
  }
  // Second pass: names of other states are known now.
  for (size_t i = 0; i < sj.size(); ++i) {
    const std::string at = "states[" + std::to_string(i) + "]";
    AnimatorState& s = c->states_[i];
    // Null or missing leaves next at its initial value. A state may name itself or one further
    // down the list, as all names are indexed by now.
    if (sj[i].contains("next") && !sj[i]["next"].is_null()) {
      std::string next;
      if (!ReadString(sj[i], "next", next, at, err, true)) return fail();
      auto it = index.find(next);
      if (it == index.end()) { err = at + ".next: no state named \"" + next + "\""; return fail(); }
      s.next = it->second;
    }
    if (sj[i].contains("transitions") &&
        !ReadTransitions(sj[i]["transitions"], at + ".transitions", index, c->parameters_, s.transitions, err))
      return fail();
  }
  if (j.contains("anyState") &&
      !ReadTransitions(j["anyState"], "anyState", index, c->parameters_, c->anyState_, err))
    return fail();
  if (j.contains("defaultState")) {
    std::string d;
    if (!ReadString(j, "defaultState", d, "", err, true)) return fail();
    auto it = index.find(d);
    if (it == index.end()) { err = "defaultState: no state named \"" + d + "\""; return fail(); }
    c->defaultState_ = it->second;
  }
  return c;
}

// Expects keys sorted by time. Times outside the range get the first or last value, so a pose
// holds past its final key, and an empty list gives zero.
Vector3 AnimationCurve::Sample(const std::vector<AnimationKey>& keys, float time) {
  if (keys.empty()) return Vector3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // hi is the first key later than time and lo the one before it. With keys at 0, 1, 1 and 2, time
  // 1 picks the second key at 1 as lo, so the curve jumps there.
  auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  // Keys at 1 and 3 with time 1.5 give u = 0.25, so values 10 and 20 blend to 12.5. The test on
  // span keeps the division away from zero.
  const float u = span > 0.0f ? (time - lo->time) / span : 1.0f;
  return LerpUnclamped(lo->value, hi->value, u);
}

}  // namespace engine
