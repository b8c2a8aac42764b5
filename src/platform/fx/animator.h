#pragma once
// The animation state machine on an object: plays the states of a controller
// (data/animations/*.json), moving child transforms by keyframes, firing clip
// events and switching objects and components on and off at clip times.
// One layer. It evaluates in LateUpdate, after every Update of the frame, so a
// Play() or SetBool() made in Update shows in the same frame. Format: docs/fx.md.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/fx/animator_controller.h"

namespace engine {

class Transform;

class Animator : public Component {
 public:
  // Level data
  std::shared_ptr<AnimatorController> controller;
  float speed = 1.0f;            // multiplies every state's speed
  bool useUnscaledTime = false;  // animate in real time (menus that run while the game is paused)
  // Animate in the fixed step instead (by the step's length): for animated colliders that hit
  // things (a held blade), so their pose at every step is the same at every frame rate.
  bool animatePhysics = false;

  // Starts a state from its beginning now; logs and ignores unknown names.
  void Play(const std::string& state);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // The current state on the (only) layer; "" without a controller.
  std::string GetCurrentStateName(int layer = 0) const;
  bool IsInState(const std::string& name) const { return GetCurrentStateName() == name; }
  // Seconds into the current pass of the current state's clip, and that as a fraction of the clip.
  float stateTime() const { return time_; }
  float normalizedTime() const;
  // Switches controller (the default state starts).
  void SetController(std::shared_ptr<AnimatorController> c);
  // Advances the machine by dt seconds now (LateUpdate calls it with the frame time).
  void Evaluate(float dt);

  void Awake() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  enum class StepResult { Running, Finished, Switched };
  bool EnsureController();
  void Enter(int state);
  StepResult Advance(float dt);
  // Fires cues with from < time <= to (from <= time when `includeFrom`); Switched if one changed the state.
  bool FireCues(const AnimationClip& clip, float from, float to, bool includeFrom);
  void FireCue(const AnimationCue& cue);
  void ApplyPose(const AnimationClip& clip, float time);
  int PickTransition() const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  Transform* Resolve(const std::string& path);

  std::shared_ptr<AnimatorController> active_;  // the controller the state below belongs to
  int state_ = -1;
  float time_ = 0.0f;
  bool fresh_ = false;     // cues at the current time have not fired yet (just entered a pass)
  bool finished_ = false;  // a non-looping clip reached its end
  unsigned serial_ = 0;    // bumps on every state change (a cue may call Play)
  std::map<std::string, bool> params_;
  std::map<std::string, Ref<Transform>> bindings_;
  std::map<std::string, bool> warned_;
};

}  // namespace engine
