/*
 * Connects joint components to the physics world and reads their settings from level data.
 * Enabling a joint hands it to PhysicsWorld, and disabling or destroying it takes it out again,
 * with state_ telling whether there is anything to take out. The FieldCodec readers share
 * CheckKeys and ReadNumber, and when they read an object they fill a copy that replaces the field
 * only if the whole object was valid.
 */
#include "platform/physics/joints.h"

#include <cmath>

#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

using physics_detail::PhysicsWorld;

Joint::~Joint() {
  // Exists is asked first because Get would create the world if there were none, and a destructor
  // must not start one.
  if (state_ && PhysicsWorld::Exists()) PhysicsWorld::Get().RemoveJoint(this);
}

void Joint::OnEnable() { PhysicsWorld::Get().AddJoint(this); }

void Joint::OnDisable() {
  if (state_) PhysicsWorld::Get().RemoveJoint(this);
}

Rigidbody* Joint::body() const {
  Rigidbody* rb = GetComponent<Rigidbody>();
  return (rb && rb->isActiveAndEnabled()) ? rb : nullptr;
}

float HingeJoint::angle() const {
  // The constraint is empty until a physics step has built it, so the angle reads 0 before then.
  if (!state_ || !state_->constraint) return 0.0f;
  auto* h = static_cast<btHingeConstraint*>(state_->constraint.get());
  return glm::degrees(static_cast<float>(h->getHingeAngle()));
}

namespace {
// A missing key counts as success and leaves out as it was, so callers preload out with the value
// to keep.
bool ReadNumber(const Json& j, const char* key, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  std::string inner;
  if (!JsonToFloat(j[key], out, inner)) {
    err = std::string(key) + ": " + inner;
    return false;
  }
  return true;
}
// Rejects misspelt keys, which ReadNumber would silently take as missing: {"mni": 5} fails with
// unknown field "mni".
bool CheckKeys(const Json& j, std::initializer_list<const char*> keys, std::string& err) {
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known) {
      err = "unknown field \"" + k + "\"";
      return false;
    }
  }
  return true;
}
}  // namespace

bool FieldCodec<JointLimits>::Read(JointLimits& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  if (!j.is_object()) {
    err = "expected {\"min\", \"max\"}";
    return false;
  }
  JointLimits out = v;
  if (!CheckKeys(j, {"min", "max", "bounciness"}, err) || !ReadNumber(j, "min", out.min, err) ||
      !ReadNumber(j, "max", out.max, err) || !ReadNumber(j, "bounciness", out.bounciness, err))
    return false;
  v = out;
  return true;
}

bool FieldCodec<SoftJointLimit>::Read(SoftJointLimit& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  // A bare number changes only the limit: 35 read into {20, 0.5} gives {35, 0.5}.
  if (j.is_number()) return JsonToFloat(j, v.limit, err);
  if (!j.is_object()) {
    err = "expected a number or {\"limit\"}";
    return false;
  }
  SoftJointLimit out = v;
  if (!CheckKeys(j, {"limit", "bounciness"}, err) || !ReadNumber(j, "limit", out.limit, err) ||
      !ReadNumber(j, "bounciness", out.bounciness, err))
    return false;
  v = out;
  return true;
}

bool FieldCodec<JointMotor>::Read(JointMotor& v, const DataValue& jv, LoadContext&, std::string& err) {
  const Json& j = jv.json();
  if (!j.is_object()) {
    err = "expected {\"targetVelocity\", \"force\"}";
    return false;
  }
  JointMotor out = v;
  if (!CheckKeys(j, {"targetVelocity", "force", "freeSpin"}, err) ||
      !ReadNumber(j, "targetVelocity", out.targetVelocity, err) || !ReadNumber(j, "force", out.force, err))
    return false;
  if (j.contains("freeSpin")) {
    // Only a JSON boolean passes; 0 and 1 are refused rather than converted.
    if (!j["freeSpin"].is_boolean()) {
      err = "freeSpin: expected true or false";
      return false;
    }
    out.freeSpin = j["freeSpin"].get<bool>();
  }
  v = out;
  return true;
}

SB_REGISTER_COMPONENT(Joint, Component) {
  SB_FIELD(connectedBody);
  SB_FIELD(anchor);
  SB_FIELD(axis);
  SB_FIELD(autoConfigureConnectedAnchor);
  SB_FIELD(connectedAnchor);
  SB_FIELD(breakForce);
  SB_FIELD(breakTorque);
  SB_FIELD(enableCollision);
}

SB_REGISTER_COMPONENT(FixedJoint, Joint) {}

SB_REGISTER_COMPONENT(HingeJoint, Joint) {
  SB_FIELD(useLimits);
  SB_FIELD(limits);
  SB_FIELD(useMotor);
  SB_FIELD(motor);
}

SB_REGISTER_COMPONENT(CharacterJoint, Joint) {
  SB_FIELD(swingAxis);
  // Twist has two signed ends, by default -20 and 70, while each swing limit is a single angle
  // from 0 up.
  SB_FIELD_IN(lowTwistLimit, -180, 180);
  SB_FIELD_IN(highTwistLimit, -180, 180);
  SB_FIELD_IN(swing1Limit, 0, 180);
  SB_FIELD_IN(swing2Limit, 0, 180);
}

SB_REGISTER_COMPONENT(SpringJoint, Joint) {
  SB_FIELD(spring);
  SB_FIELD(damper);
  SB_FIELD(minDistance);
  SB_FIELD(maxDistance);
  SB_FIELD(tolerance);
}

}  // namespace engine
