/*
 * Gives components their link to shared services: World keeps the phase lists and enabled state,
 * DelayedCalls holds timed calls, and TypeRegistry supplies the type through which SendMessage
 * finds methods by name.
 */
#include "platform/core/component.h"

#include <typeinfo>

#include "platform/core/invoke.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"

namespace engine {

Transform* Component::transform() const { return gameObject_->transform(); }

void Component::PhaseUnused(Phase phase) {
  // One bit per phase: kLateUpdatePhase is 2, so it sets the value 4.
  unusedPhases_ |= static_cast<uint8_t>(1u << phase);
  World::Get().MarkPhaseListsDirty();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before the object has woken, or with no object attached, only the flag changes.
  if (gameObject_ && gameObject_->woken_) World::Get().RefreshComponent(this);
}

void Component::Invoke(const std::string& method, float delay) {
  DelayedCalls::Get().Add(this, method, delay, -1.0f);
}

void Component::InvokeRepeating(const std::string& method, float time, float repeatRate) {
  DelayedCalls::Get().Add(this, method, time, repeatRate);
}

void Component::CancelInvoke() { DelayedCalls::Get().Cancel(this); }
void Component::CancelInvoke(const std::string& method) { DelayedCalls::Get().Cancel(this, method); }
bool Component::IsInvoking(const std::string& method) const { return DelayedCalls::Get().IsPending(this, method); }
bool Component::IsInvoking() const { return DelayedCalls::Get().IsPending(this); }

bool Component::SendMessage(const std::string& method) {
  const TypeInfo* t = type();
  const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
  if (!m) return false;
  MethodArgs args;
  std::string error;
  // The argument list is empty, so a method whose arguments cannot be prepared from nothing is not
  // called.
  if (!PrepareArgs(*m, {}, args, error)) return false;
  m->call(this, args);
  return true;
}

const TypeInfo* Component::type() const {
  // typeid sees the most derived class. A failed lookup stays null and is tried again on the next
  // call.
  if (!type_) type_ = TypeRegistry::Find(std::type_index(typeid(*this)));
  return type_;
}

const std::string& Component::typeName() const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string unknown = "(unregistered)";
  const TypeInfo* t = type();
  return t ? t->name : unknown;
}

}  // namespace engine
