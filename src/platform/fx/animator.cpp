/*
 * Plays a controller's animation states on a game object: it moves time through the current clip,
 * fires the cues it passes, poses child transforms and follows transitions. LateUpdate or
 * FixedUpdate calls Evaluate, which alternates Advance and PickTransition until the state settles
 * or the switch limit is reached. Cues can call back into this animator, so Enter raises serial_,
 * and FireCues compares it to notice that the state was replaced while a cue ran. A new controller
 * takes effect through EnsureController, which starts over in its default state.
 */
#include "platform/fx/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/data/json.h"
#include "platform/data/load_context.h"
#include "platform/data/registry.h"

namespace engine {

SB_REGISTER_COMPONENT(Animator, engine::Component) {
  SB_FIELD(controller);
  SB_FIELD(speed);
  SB_FIELD(useUnscaledTime);
  SB_FIELD(animatePhysics);
  SB_METHOD(Play);
}

namespace {
constexpr int kMaxSwitchesPerFrame = 8;  // guards against states that hand over to each other for ever
constexpr int kMaxLoopsPerFrame = 64;    // a tiny looping clip with a huge frame time
}  // namespace

void Animator::Awake() { EnsureController(); }

// Only one of the two update methods evaluates, chosen by animatePhysics. In physics mode
// useUnscaledTime has no effect.
void Animator::LateUpdate() {
  if (!animatePhysics) Evaluate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void Animator::FixedUpdate() {
  if (animatePhysics) Evaluate(Time::fixedDeltaTime);
}

// Comparing with active_ also catches a controller assigned directly to the field. The parameters
// are copied, so SetBool changes this animator and not the controller. False means there is no
// controller or no valid default state; code that indexes states relies on this check.
bool Animator::EnsureController() {
  if (controller != active_) {
    active_ = controller;
    bindings_.clear();
    params_.clear();
    state_ = -1;
    if (active_) {
      params_ = active_->parameters();
      Enter(active_->defaultState());
    }
  }
  return active_ && state_ >= 0;
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller = std::move(c);
  EnsureController();
}

// Entering the state that is already current restarts it and still raises serial_. The fresh_ flag
// lets cues at time 0 fire on the first step.
void Animator::Enter(int state) {
  state_ = state;
  time_ = 0.0f;
  fresh_ = true;
  finished_ = false;
  ++serial_;
}

void Animator::Play(const std::string& name) {
  if (!EnsureController()) {
    Log::Warning("Animator on \"" + gameObject()->name + "\" has no controller; cannot play \"" + name + "\"");
    return;
  }
  const int s = active_->FindState(name);
  if (s < 0) {
    Log::Warning("Animator on \"" + gameObject()->name + "\": no state named \"" + name + "\"");
    return;
  }
  Enter(s);
}

void Animator::SetBool(const std::string& name, bool value) {
  EnsureController();
  if (!params_.count(name) && !warned_["param:" + name]) {
    warned_["param:" + name] = true;
    Log::Warning("Animator on \"" + gameObject()->name + "\": parameter \"" + name + "\" does not exist");
  }
  // An unknown name is stored despite the warning, so later reads see it. All values are replaced
  // when the controller changes, so set them after assigning it.
  params_[name] = value;
}

// A missing parameter reads as false, so a condition that wants false holds for it.
bool Animator::GetBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

std::string Animator::GetCurrentStateName(int layer) const {
  if (layer != 0 || !active_ || state_ < 0) return "";
  return active_->states()[state_].name;
}

float Animator::normalizedTime() const {
  if (!active_ || state_ < 0) return 0.0f;
  const auto& clip = active_->states()[state_].clip;
  // Without a clip, or with one of no length, the state counts as fully played, so an exit time up
  // to 1 is met at once.
  if (!clip || clip->length <= 0.0f) return 1.0f;
  return time_ / clip->length;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions)
    if (GetBool(c.param) != c.value) return false;
  if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
  return true;
}

// The first match in list order wins, and transitions from any state come before the state's own.
// Those skip the current state; otherwise a condition that stays true would restart it on every
// evaluation.
int Animator::PickTransition() const {
  for (const auto& t : active_->anyStateTransitions())
    if (t.to != state_ && ConditionsHold(t)) return t.to;
  for (const auto& t : active_->states()[state_].transitions)
    if (ConditionsHold(t)) return t.to;
  return -1;
}

// When a state ends and leads to another, the new one is advanced by zero in the same call: its
// cues at time 0 fire and its pose is applied. Time left over from the old state is dropped.
void Animator::Evaluate(float dt) {
  if (!EnsureController()) return;
  float step = std::max(0.0f, dt);
  const bool wasLive = isActiveAndEnabled();
  for (int hop = 0; hop < kMaxSwitchesPerFrame; ++hop) {
    const StepResult r = Advance(step);
    step = 0.0f;  // a state entered during this frame starts at its beginning
    if (wasLive && !isActiveAndEnabled()) return;  // a cue switched us off
    // A cue has already entered another state, so that one gets its first step before transitions
    // are considered.
    if (r == StepResult::Switched) continue;
    int next = PickTransition();
    // The state's own successor is the fallback, used only when it has finished and no transition
    // applies.
    if (next < 0 && r == StepResult::Finished) next = active_->states()[state_].next;
    if (next < 0) return;
    Enter(next);
  }
}

Animator::StepResult Animator::Advance(float dt) {
  const AnimatorState& s = active_->states()[state_];
  const unsigned serial = serial_;
  // A state without a clip finishes on its first step. If it loops, later steps report Running, so
  // from then on only transitions can leave it.
  if (!s.clip) {
    const bool wasFresh = fresh_;
    fresh_ = false;
    finished_ = true;
    return wasFresh || !s.loop ? StepResult::Finished : StepResult::Running;
  }
  const AnimationClip& clip = *s.clip;
  const float len = clip.length;
  float to = time_ + dt * speed * s.speed;

  // A finished clip holds its last pose and fires no more cues, but keeps reporting Finished so
  // that transitions and the successor are still checked.
  if (finished_) {
    ApplyPose(clip, time_);
    return StepResult::Finished;
  }
  if (s.loop && len > 0.0f) {
    // With length 1, time 0.75 and an advance of 0.5, the target is 1.25: cues after 0.75 up to 1
    // fire, then a fresh pass fires those from 0 up to and including 0.25.
    for (int pass = 0; to >= len && pass < kMaxLoopsPerFrame; ++pass) {
      // The end of this pass, then a new pass from 0.
      if (FireCues(clip, time_, len, fresh_)) return StepResult::Switched;
      to -= len;
      time_ = 0.0f;
      fresh_ = true;
    }
    // Past the pass limit only the position within the clip is kept; the cues of the remaining
    // passes are skipped.
    if (to >= len) to = std::fmod(to, len);
    if (FireCues(clip, time_, to, fresh_)) return StepResult::Switched;
    fresh_ = false;
    time_ = to;
    ApplyPose(clip, time_);
    return serial == serial_ ? StepResult::Running : StepResult::Switched;
  }
  // A looping clip of zero length also comes here and ends at once, which keeps the loop above
  // from dividing time by nothing.
  const bool ends = to >= len;
  if (ends) to = len;
  // The time and fresh_ are stored only after the cues have run, because a cue that plays a state
  // has already set both for the new one.
  if (FireCues(clip, time_, to, fresh_)) return StepResult::Switched;
  fresh_ = false;
  time_ = to;
  ApplyPose(clip, time_);
  if (ends) finished_ = true;
  return ends ? StepResult::Finished : StepResult::Running;
}

// Fires cues later than from, up to and including to; includeFrom adds those exactly at from.
// Leaving at the first later cue requires the list to be sorted by time. True tells the caller to
// stop working on this state.
bool Animator::FireCues(const AnimationClip& clip, float from, float to, bool includeFrom) {
  const unsigned serial = serial_;
  const bool wasLive = isActiveAndEnabled();
  for (const AnimationCue& cue : clip.cues) {
    if (cue.time > to) break;
    if (cue.time < from || (cue.time == from && !includeFrom)) continue;
    FireCue(cue);
    // A cue that plays another state or switches this animator off ends this pass.
    if (serial != serial_ || (wasLive && !isActiveAndEnabled())) return true;
  }
  return false;
}

// Found children are cached by path until the controller changes, and looked up again if the
// reference has gone empty. Misses are not cached, so a child added later is found, though the
// warning appears only once.
Transform* Animator::Resolve(const std::string& path) {
  auto it = bindings_.find(path);
  if (it != bindings_.end() && it->second) return it->second.get();
  Transform* t = transform()->Find(path);
  if (!t) {
    if (!warned_["path:" + path]) {
      warned_["path:" + path] = true;
      Log::Warning("Animator on \"" + gameObject()->name + "\": no child \"" + path + "\"");
    }
    return nullptr;
  }
  bindings_[path] = Ref<Transform>(t);
  return t;
}

void Animator::FireCue(const AnimationCue& cue) {
  Transform* t = Resolve(cue.path);
  if (!t) return;
  GameObject* go = t->gameObject();
  // Switches the object itself, so the component filter below plays no part.
  if (cue.kind == AnimationCue::Kind::Active) {
    const bool on = cue.on;
    if (go->activeSelf() != on) go->SetActive(on);
    return;
  }

  const TypeInfo* filter = nullptr;
  if (!cue.component.empty()) {
    filter = TypeRegistry::Find(cue.component);
    if (!filter) {
      if (!warned_["type:" + cue.component]) {
        warned_["type:" + cue.component] = true;
        Log::Error("Animator on \"" + gameObject()->name + "\": unknown component type \"" + cue.component + "\"");
      }
      return;
    }
  }
  // Copy the list: a called method may add or remove components.
  std::vector<Component*> targets;
  // An empty component name selects every component; otherwise derived types match as well.
  for (auto& c : go->components())
    if (!c->IsDestroyPending() && c->type() && (!filter || c->type()->IsA(*filter))) targets.push_back(c.get());

  bool delivered = false;
  // References are checked again before each delivery, since an earlier receiver may have
  // destroyed a later one.
  std::vector<Ref<Component>> refs(targets.begin(), targets.end());
  for (auto& ref : refs) {
    Component* c = ref.get();
    if (!c) continue;
    switch (cue.kind) {
      case AnimationCue::Kind::Method:
        if (c->type()->FindMethod(cue.name)) {
          CallMethod(c, cue.name, cue.args);
          delivered = true;
        }
        break;
      case AnimationCue::Kind::Field:
        if (const FieldInfo* f = c->type()->FindField(cue.name)) {
          LoadContext ctx;
          ctx.file = active_->path();
          ctx.scene = go->scene();
          std::string err;
          if (!cue.value || !f->read(c, cue.value->json, ctx, err) || !ctx.ResolveAll(err))
            Log::Error("Animator event sets " + c->typeName() + "." + cue.name + ": " + err);
          // Set even when the value could not be applied: a receiver existed, so the error above
          // is enough without the warning below.
          delivered = true;
        }
        break;
      case AnimationCue::Kind::Enabled:
        c->SetEnabled(cue.on);
        delivered = true;
        break;
      case AnimationCue::Kind::Active:
        break;
    }
  }
  // The key leaves out the state, so the same cue used in two states warns once, naming the first.
  if (!delivered) {
    const std::string key = "cue:" + cue.path + ":" + cue.component + ":" + cue.name;
    if (!warned_[key]) {
      warned_[key] = true;
      Log::Warning("Animator event \"" + cue.name + "\" of \"" + GetCurrentStateName() + "\" found no receiver on \"" +
                   go->name + "\"");
    }
  }
}

// A part without keys is left as it is, so other code can drive it. Rotation keys are sampled as
// Euler angles and converted afterwards.
void Animator::ApplyPose(const AnimationClip& clip, float time) {
  for (const AnimationCurve& c : clip.curves) {
    Transform* t = Resolve(c.path);
    if (!t) continue;
    if (!c.position.empty()) t->SetLocalPosition(AnimationCurve::Sample(c.position, time));
    if (!c.rotation.empty()) t->SetLocalRotation(Euler(AnimationCurve::Sample(c.rotation, time)));
    if (!c.scale.empty()) t->SetLocalScale(AnimationCurve::Sample(c.scale, time));
  }
}

}  // namespace engine
