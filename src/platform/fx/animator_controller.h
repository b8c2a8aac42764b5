#pragma once
// The data of an animation state machine, loaded from data/animations/*.json and
// shared by every Animator that names it (format: docs/fx.md).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/registry.h"
#include "platform/math/mathf.h"

namespace engine {

class DataValue;
struct DataTree;

struct AnimationKey {
  float time = 0.0f;
  Vector3 value{0.0f};
};

// Keyframes of one child transform (path relative to the animator's object; "" is the object itself).
struct AnimationCurve {
  std::string path;
  std::vector<AnimationKey> position;  // local position
  std::vector<AnimationKey> rotation;  // local Euler angles, degrees (interpolated per angle)
  std::vector<AnimationKey> scale;     // local scale
  static Vector3 Sample(const std::vector<AnimationKey>& keys, float time);
};

// Something that happens once per pass through a clip when its time is reached.
struct AnimationCue {
  enum class Kind { Method, Field, Active, Enabled };
  Kind kind = Kind::Method;
  float time = 0.0f;
  std::string path;       // object the cue acts on, relative to the animator's object
  std::string component;  // type name filter (Method/Field), or the component to switch (Enabled)
  std::string name;       // method or field name
  MethodArgs args;        // Method: its arguments ("arg" or "args"; none: the defaults)
  std::shared_ptr<const DataTree> value;  // Field: the value to set
  bool on = false;        // Active / Enabled: the flag
};

struct AnimationClip {
  std::string name;
  float length = 0.0f;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationCue> cues;  // sorted by time
};

struct AnimatorCondition {
  std::string param;
  bool value = true;
};

struct AnimatorTransition {
  int to = -1;  // state index
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalised time of the current pass
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty: the state holds the pose it found
  float speed = 1.0f;
  bool loop = false;
  int next = -1;  // state entered when a non-looping clip ends
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  // Loads (once per path, then shared) a controller from a data path such as "animations/sword.json".
  static std::shared_ptr<AnimatorController> Load(const std::string& dataPath, std::string& error);
  // Builds a controller from parsed data, or from the JSON text of a controller file; `label`
  // names it in errors.
  static std::shared_ptr<AnimatorController> FromData(const DataValue& j, const std::string& label, std::string& error);
  static std::shared_ptr<AnimatorController> FromText(const std::string& text, const std::string& label,
                                                      std::string& error);

  const std::string& path() const { return path_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
  const std::map<std::string, bool>& parameters() const { return parameters_; }
  int defaultState() const { return defaultState_; }
  int FindState(const std::string& name) const;

 private:
  std::string path_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyState_;
  std::map<std::string, bool> parameters_;
  int defaultState_ = 0;
};

}  // namespace engine
