#include "platform/physics/joints.h"

#include <cmath>

#include "platform/data/registry.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

using physics_detail::PhysicsWorld;

Joint::~Joint() {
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
  if (!state_ || !state_->constraint) return 0.0f;
  auto* h = static_cast<btHingeConstraint*>(state_->constraint.get());
  return glm::degrees(static_cast<float>(h->getHingeAngle()));
}

namespace {
bool ReadNumber(const Json& j, const char* key, float& out, std::string& err) {
  if (!j.contains(key)) return true;
  if (!j[key].is_number()) {
    err = std::string(key) + ": expected a number";
    return false;
  }
  out = j[key].get<float>();
  return true;
}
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

bool FieldCodec<JointLimits>::Read(JointLimits& v, const Json& j, LoadContext&, std::string& err) {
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

bool FieldCodec<SoftJointLimit>::Read(SoftJointLimit& v, const Json& j, LoadContext&, std::string& err) {
  if (j.is_number()) {
    v.limit = j.get<float>();
    return true;
  }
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

bool FieldCodec<JointMotor>::Read(JointMotor& v, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_object()) {
    err = "expected {\"targetVelocity\", \"force\"}";
    return false;
  }
  JointMotor out = v;
  if (!CheckKeys(j, {"targetVelocity", "force", "freeSpin"}, err) ||
      !ReadNumber(j, "targetVelocity", out.targetVelocity, err) || !ReadNumber(j, "force", out.force, err))
    return false;
  if (j.contains("freeSpin")) {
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
  t.Field("connectedBody", &Joint::connectedBody);
  t.Field("anchor", &Joint::anchor);
  t.Field("axis", &Joint::axis);
  t.Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
  t.Field("connectedAnchor", &Joint::connectedAnchor);
  t.Field("breakForce", &Joint::breakForce);
  t.Field("breakTorque", &Joint::breakTorque);
  t.Field("enableCollision", &Joint::enableCollision);
}

SB_REGISTER_COMPONENT(FixedJoint, Joint) {}

SB_REGISTER_COMPONENT(HingeJoint, Joint) {
  t.Field("useLimits", &HingeJoint::useLimits);
  t.Field("limits", &HingeJoint::limits);
  t.Field("useMotor", &HingeJoint::useMotor);
  t.Field("motor", &HingeJoint::motor);
}

SB_REGISTER_COMPONENT(CharacterJoint, Joint) {
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

SB_REGISTER_COMPONENT(SpringJoint, Joint) {
  t.Field("spring", &SpringJoint::spring);
  t.Field("damper", &SpringJoint::damper);
  t.Field("minDistance", &SpringJoint::minDistance);
  t.Field("maxDistance", &SpringJoint::maxDistance);
  t.Field("tolerance", &SpringJoint::tolerance);
}

}  // namespace engine
