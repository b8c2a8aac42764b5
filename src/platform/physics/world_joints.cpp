// Joints: the Bullet constraint behind each FixedJoint, HingeJoint and CharacterJoint (built from
// the component's fields, rebuilt when they change, removed when broken), and the spring force of
// each SpringJoint.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/detail/world_state.h"
#include "platform/physics/physics_world.h"

namespace engine::physics_detail {

namespace {

// The fields a constraint is built from; a change rebuilds it.
JointSig JointSignature(const JointState& js) {
  // Zero-filled, so slots that a joint type does not use compare equal. The common part takes 13
  // floats, a hinge 8 more and a character joint 7 more; put does not check the bounds, so
  // JointSig needs room for at least 21.
  JointSig s{};
  size_t n = 0;
  auto put = [&](float v) { s[n++] = v; };
  auto v3 = [&](const Vector3& v) {
    put(v.x);
    put(v.y);
    put(v.z);
  };
  const Joint& J = *js.joint;
  v3(J.anchor);
  v3(J.axis);
  put(J.autoConfigureConnectedAnchor ? 1.0f : 0.0f);
  // An automatic connected anchor is written by BuildJoint itself. Including it here would make
  // that write look like a field change and cause another rebuild, so zeros hold its three slots.
  if (!J.autoConfigureConnectedAnchor) v3(J.connectedAnchor);
  else v3(Vector3(0.0f));
  put(J.breakForce);
  put(J.breakTorque);
  put(J.enableCollision ? 1.0f : 0.0f);
  if (js.type == JointState::Hinge) {
    auto& h = static_cast<const HingeJoint&>(J);
    for (float v : {h.useLimits ? 1.0f : 0.0f, h.limits.min, h.limits.max, h.limits.bounciness, h.useMotor ? 1.0f : 0.0f,
                    h.motor.targetVelocity, h.motor.force, h.motor.freeSpin ? 1.0f : 0.0f})
      put(v);
  } else if (js.type == JointState::Character) {
    auto& c = static_cast<const CharacterJoint&>(J);
    v3(c.swingAxis);
    for (float v : {c.lowTwistLimit.limit, c.highTwistLimit.limit, c.swing1Limit.limit, c.swing2Limit.limit}) put(v);
  }
  return s;
}

// The same fields as floats (a NaN is never the same, -0 is 0). Almost always the very same bits:
// one pass over them as integers, with no branch per field; only when some differ, float by float.
bool SameSignature(const JointSig& a, const JointSig& b) {
  std::array<uint32_t, std::tuple_size_v<JointSig>> ua, ub;
  std::memcpy(ua.data(), a.data(), sizeof(JointSig));
  std::memcpy(ub.data(), b.data(), sizeof(JointSig));
  uint32_t diff = 0, nan = 0;
  for (size_t i = 0; i < ua.size(); ++i) {
    diff |= ua[i] ^ ub[i];
    // With the sign bit masked off, infinity is 0x7f800000 and anything above it is a NaN, so an
    // infinite break force still counts as unchanged.
    nan |= static_cast<uint32_t>((ua[i] & 0x7fffffffu) > 0x7f800000u);
  }
  if (diff == 0) return nan == 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace

// Only records the joint; the constraint is built later by SyncJoints, once the bodies are ready.
// A second call for the same joint does nothing. The raised registry version makes the next
// SyncForQuery do a whole sync.
void PhysicsWorld::AddJoint(Joint* j) {
  if (j->state_) return;
  ++registryVersion_;
  auto s = std::make_unique<JointState>();
  s->joint = j;
  if (dynamic_cast<HingeJoint*>(j)) s->type = JointState::Hinge;
  else if (dynamic_cast<CharacterJoint*>(j)) s->type = JointState::Character;
  else if (dynamic_cast<SpringJoint*>(j)) s->type = JointState::Spring;
  s->signature = JointSignature(*s);
  j->state_ = s.get();
  joints_.push_back(std::move(s));
}

void PhysicsWorld::RemoveJoint(Joint* j) {
  JointState* s = j->state_;
  if (!s) return;
  ++registryVersion_;
  // Must come before the record is erased, because Bullet holds the constraint and the bodies'
  // joint lists hold pointers to this record.
  RemoveConstraint(*s);
  j->state_ = nullptr;
  for (auto it = joints_.begin(); it != joints_.end(); ++it)
    if (it->get() == s) {
      joints_.erase(it);
      break;
    }
}

// Takes the constraint out of the world before freeing it, since the world keeps only a raw
// pointer. j.a and j.b keep their values; BuildJoint clears them after this call.
void PhysicsWorld::RemoveConstraint(JointState& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  if (j.a) EraseValue(j.a->joints, &j);
  if (j.b) EraseValue(j.b->joints, &j);
}

// Builds from scratch each time, but keeps the rest pose (restB) unless the fields or the
// connected body changed. Measuring it again on every rebuild would turn whatever pose the bodies
// have been pushed into into the new rest pose. When a body is not ready, the joint stays dirty
// and SyncJoints tries again.
void PhysicsWorld::BuildJoint(JointState& j) {
  RemoveConstraint(j);
  j.dirty = false;
  j.a = j.b = nullptr;
  Joint* J = j.joint;
  const JointSig sig = JointSignature(j);
  const bool fieldsChanged = sig != j.signature;
  j.signature = sig;
  Rigidbody* connected = J->connectedBody.get();
  if (connected != j.builtConnected) j.haveRest = false;
  if (fieldsChanged) j.haveRest = false;
  j.builtConnected = connected;
  j.connectedToken = connected ? std::weak_ptr<LifeToken>(connected->lifeToken()) : std::weak_ptr<LifeToken>();

  Rigidbody* own = J->body();
  BodyState* a = own ? own->state_ : nullptr;
  BodyState* b = connected ? connected->state_ : nullptr;
  if (!a || !a->body || !a->inWorld || a->dirty) {
    j.dirty = true;  // try again next step
    return;
  }
  if (connected && (!b || !b->body || !b->inWorld || b->dirty)) {
    // An enabled body is just not ready yet, so the joint retries; a disabled one does not ask for
    // a retry here.
    if (connected->isActiveAndEnabled()) j.dirty = true;
    return;
  }
  // A joint from a body to itself has nothing to hold together, so it gets no links and no
  // constraint.
  if (b == a) return;
  j.a = a;
  j.b = b;
  a->joints.push_back(&j);
  if (b) b->joints.push_back(&j);
  // Springs have no Bullet constraint: linking the bodies is enough for ApplySpring to work. An
  // automatic connected anchor is placed once, on the joint's own anchor, so the measured distance
  // starts at zero.
  if (j.type == JointState::Spring) {
    if (!j.haveRest) {
      const Vector3 wA = own->transform()->TransformPoint(J->anchor);
      if (J->autoConfigureConnectedAnchor) J->connectedAnchor = b ? connected->transform()->InverseTransformPoint(wA) : wA;
      j.haveRest = true;
    }
    return;
  }

  Transform* ta = own->transform();
  const Vector3 wAnchor = ta->TransformPoint(J->anchor);
  Vector3 axis = Normalized(ta->TransformDirection(J->axis));
  // A unit vector has length 1, so a shorter result means the axis had no usable direction; the
  // object's own X stands in.
  if (glm::length(axis) < 0.5f) axis = ta->TransformDirection(Vector3(1, 0, 0));
  Vector3 swing(0.0f);
  if (auto* cj = dynamic_cast<CharacterJoint*>(J)) swing = ta->TransformDirection(cj->swingAxis);
  // Removes the part along the axis so the two are perpendicular: axis (1, 0, 0) and swing (1, 1,
  // 0) leave (0, 1, 0).
  swing = swing - axis * glm::dot(swing, axis);
  // Nothing is left when the swing axis is parallel to the axis or, as for hinges and fixed
  // joints, was never set. Any perpendicular will do then; world Y is crossed with the axis unless
  // the axis is itself close to Y, where the product would nearly vanish.
  if (glm::length(swing) < 1e-4f) {
    swing = glm::cross(axis, std::fabs(axis.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
  }
  swing = glm::normalize(swing);
  // Joint frame in world space: X = axis (twist), Z = swing axis, Y completes it. The hinge
  // turns about the frame's Z, so it gets Z = axis instead.
  btMatrix3x3 basis;
  const bool hinge = dynamic_cast<HingeJoint*>(J) != nullptr;
  {
    Vector3 X = axis, Z = swing;
    if (hinge) {
      Z = axis;
      X = swing;
    }
    // Z x X, in this order, keeps the frame right-handed, as a rotation must be. setValue takes
    // rows, so the three vectors end up as columns.
    Vector3 Y = glm::cross(Z, X);
    basis.setValue(X.x, Y.x, Z.x, X.y, Y.y, Z.y, X.z, Y.z, Z.z);
  }
  const btTransform worldA(basis, ToBt(wAnchor));
  btTransform worldB;
  if (!j.haveRest) {
    Vector3 wB = wAnchor;
    if (!J->autoConfigureConnectedAnchor)
      wB = b ? connected->transform()->TransformPoint(J->connectedAnchor) : J->connectedAnchor;
    else
      J->connectedAnchor = b ? connected->transform()->InverseTransformPoint(wAnchor) : wAnchor;
    worldB = btTransform(basis, ToBt(wB));
    // Stored relative to the connected body, or in world space without one. Both sides share one
    // basis here, so the present relative rotation becomes the rest rotation.
    j.restB = b ? BodyFrame(*b).inverse() * worldB : worldB;
    j.haveRest = true;
  }
  btTransform frameA = BodyFrame(*a).inverse() * worldA;
  btTransform frameB = j.restB;
  // Without a connected body, Bullet's shared immovable body takes side B, which is why restB can
  // stay in world space.
  btRigidBody& rbB = b ? *b->body : btTypedConstraint::getFixedBody();

  std::unique_ptr<btTypedConstraint> c;
  if (auto* h = dynamic_cast<HingeJoint*>(J)) {
    auto hc = std::make_unique<btHingeConstraint>(*a->body, rbB, frameA, frameB);
    if (h->useLimits)
      hc->setLimit(glm::radians(h->limits.min), glm::radians(h->limits.max), 0.9f, 0.3f,
                   1.0f - std::clamp(h->limits.bounciness, 0.0f, 1.0f) * 0.5f);
    if (h->useMotor)
      hc->enableAngularMotor(true, glm::radians(h->motor.targetVelocity), h->motor.force * Time::fixedDeltaTime);
    c = std::move(hc);
  } else if (auto* cj = dynamic_cast<CharacterJoint*>(J)) {
    // Bullet's twist range is symmetric: centre it by turning frame A about the twist axis.
    const float lo = glm::radians(cj->lowTwistLimit.limit), hi = glm::radians(cj->highTwistLimit.limit);
    // Limits of -20 and 70 degrees give a middle of 25 and a half range of 45, so frame A turns by
    // -25 and the twist span is 45.
    const float mid = 0.5f * (lo + hi);
    btTransform twist(btQuaternion(btVector3(1, 0, 0), -mid));
    auto ct = std::make_unique<btConeTwistConstraint>(*a->body, rbB, frameA * twist, frameB);
    // Spans cannot be negative: a negative swing limit, or a high twist limit below the low one,
    // becomes zero and locks that motion.
    ct->setLimit(std::max(0.0f, glm::radians(cj->swing1Limit.limit)), std::max(0.0f, glm::radians(cj->swing2Limit.limit)),
                 std::max(0.0f, 0.5f * (hi - lo)));
    c = std::move(ct);
  } else {
    c = std::make_unique<btFixedConstraint>(*a->body, rbB, frameA, frameB);
  }
  j.frameA = frameA;
  j.frameB = frameB;
  // Bullet has a single impulse threshold per constraint, so the smaller limit decides: 500 and
  // infinity with a step of 0.02 s give 10. When both are infinite, Bullet's default stays and the
  // joint never breaks.
  const float limit = std::min(J->breakForce, J->breakTorque);
  if (std::isfinite(limit)) c->setBreakingImpulseThreshold(limit * Time::fixedDeltaTime);
  world_->addConstraint(c.get(), !J->enableCollision);
  if (!J->enableCollision && b) {
    // Contacts the two had before they were joined must go.
    btBroadphaseProxy* pa = a->body->getBroadphaseHandle();
    btBroadphaseProxy* pb = b->body->getBroadphaseHandle();
    if (pa && pb) world_->getPairCache()->removeOverlappingPair(pa, pb, dispatcher_.get());
  }
  // The world was given the raw pointer above; moving the unique_ptr leaves the constraint at the
  // same address.
  j.constraint = std::move(c);
}

// Rebuilds joints whose fields, connected body or bodies changed (after the bodies' sync).
void PhysicsWorld::SyncJoints() {
  for (auto& jp : joints_) {
    JointState& j = *jp;
    Rigidbody* connected = j.joint->connectedBody.get();
    // The pointer alone is not enough: a new Rigidbody could reuse a destroyed one's address, and
    // the expired token reveals that.
    const bool connectedChanged = connected != j.builtConnected ||
                                  (j.builtConnected && j.connectedToken.expired());
    if (j.dirty || connectedChanged || !SameSignature(JointSignature(j), j.signature)) BuildJoint(j);
  }
}

// Spring joints push their bodies with our own force, once a step before Bullet runs.
void PhysicsWorld::ApplySprings() {
  for (auto& jp : joints_)
    if (jp->a && jp->type == JointState::Spring) ApplySpring(*jp);
}

// Pulls the anchors together beyond the maximum distance and pushes them apart below the minimum,
// with damping along the line between them. Inside the range no force acts.
void PhysicsWorld::ApplySpring(JointState& j) {
  auto* S = static_cast<SpringJoint*>(j.joint);
  BodyState* a = j.a;
  BodyState* b = j.b;
  if (!a || !a->body) return;
  const Vector3 wA = S->body()->transform()->TransformPoint(S->anchor);
  const Vector3 wB = b ? b->rb->transform()->TransformPoint(S->connectedAnchor) : S->connectedAnchor;
  const Vector3 d = wB - wA;
  const float dist = glm::length(d);
  // Set before the early return, so the reported distance is current even while the spring is
  // slack.
  S->currentDistance_ = dist;
  const float lo = std::max(0.0f, S->minDistance);
  const float hi = std::max(lo, S->maxDistance);
  // With a range of 1 to 3, a distance of 5 gives ext 2 (pull), 0.5 gives -0.5 (push) and 2 gives
  // 0.
  const float target = std::clamp(dist, lo, hi);
  float ext = dist - target;
  // Coinciding anchors have no direction, and dividing by their distance would spoil n.
  if (std::fabs(ext) <= S->tolerance || dist < 1e-6f) return;
  const Vector3 n = d / dist;
  auto pointVel = [](BodyState* s, const Vector3& p) {
    if (!s || !s->body) return Vector3(0.0f);
    const btVector3 rel = ToBt(p) - s->body->getCenterOfMassPosition();
    return FromBt(s->body->getVelocityInLocalPoint(rel));
  };
  // Positive while the ends move apart, because n points from a to b; a fixed world anchor counts
  // as still.
  const float relVel = glm::dot(pointVel(b, wB) - pointVel(a, wA), n);
  // Spring 50, ext 2, damper 5 and relVel 1 give 105 toward b; b gets the opposite force.
  const Vector3 f = n * (S->spring * ext + S->damper * relVel);
  if (!a->kinematic) {
    a->body->activate(true);
    a->body->applyForce(ToBt(f), ToBt(wA) - a->body->getCenterOfMassPosition());
  }
  if (b && !b->kinematic) {
    b->body->activate(true);
    b->body->applyForce(ToBt(-f), ToBt(wB) - b->body->getCenterOfMassPosition());
  }
}

// Joints Bullet disabled in the last step broke: the component goes at the end of the frame.
void PhysicsWorld::RemoveBrokenJoints() {
  // Taking the constraint away also keeps a break from being reported again on the next pass. The
  // record itself stays in joints_, since erasing it here would upset this loop.
  for (auto& jp : joints_) {
    JointState& j = *jp;
    if (j.constraint && !j.constraint->isEnabled()) {
      RemoveConstraint(j);
      j.joint->broken_ = true;
      engine::Destroy(j.joint);
    }
  }
}

}  // namespace engine::physics_detail
