#include "platform/core/invoke.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/registry.h"

namespace engine {

DelayedCalls& DelayedCalls::Get() {
  static DelayedCalls calls;
  return calls;
}

void DelayedCalls::Add(Component* target, const std::string& method, float delay, float repeatRate) {
  const TypeInfo* t = target->type();
  if (!t || !t->FindMethod(method)) {
    Log::Error("Invoke: " + target->typeName() + " has no method \"" + method + "\"");
    return;
  }
  calls_.push_back(Call{Ref<Component>(target), target, method, Time::time + static_cast<double>(std::max(0.0f, delay)),
                        repeatRate, nextSeq_++, false, delay > 0.0f && !(repeatRate > 0.0f)});
}

void DelayedCalls::Cancel(const Component* target) {
  for (auto& c : calls_)
    if (c.key == target) c.cancelled = true;
}

void DelayedCalls::Cancel(const Component* target, const std::string& method) {
  for (auto& c : calls_)
    if (c.key == target && c.method == method) c.cancelled = true;
}

bool DelayedCalls::IsPending(const Component* target, const std::string& method) const {
  for (auto& c : calls_)
    if (c.key == target && c.method == method && !c.cancelled && c.target) return true;
  return false;
}

bool DelayedCalls::IsPending(const Component* target) const {
  for (auto& c : calls_)
    if (c.key == target && !c.cancelled && c.target) return true;
  return false;
}

void DelayedCalls::RunDue(bool timedOnly) {
  // One pass a frame: only the calls asked for before the pass began may run in it, and each at
  // most once. A repeat's next firing and a call made by a running call get new sequence numbers,
  // so they wait for the next frame's pass even when already due: however small a repeat rate (or
  // a delay of 0 asked for from inside a delayed call), a frame runs a bounded number of calls.
  const uint64_t passEnd = nextSeq_;
  for (;;) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled || !c.target; }),
                 calls_.end());
    const Call* best = nullptr;
    for (auto& c : calls_)
      if (c.seq < passEnd && Time::IsDue(c.due) && (c.timed || !timedOnly) &&
          (!best || c.due < best->due || (c.due == best->due && c.seq < best->seq)))
        best = &c;
    if (!best) return;
    Call call = *best;
    Call& stored = const_cast<Call&>(*best);
    if (call.repeatRate > 0.0f) {
      // Normally the next firing is one period after this one's due time, keeping its phase. A
      // repeat that fell more than one period behind (a long frame, a rate below a frame's
      // length) does not fire again and again to catch up: it starts over one period from now.
      stored.due += static_cast<double>(call.repeatRate);
      if (Time::IsDue(stored.due)) stored.due = Time::time + static_cast<double>(call.repeatRate);
      stored.seq = nextSeq_++;
    } else {
      stored.cancelled = true;
    }
    Component* target = call.target.get();
    if (target) CallMethod(target, call.method);
  }
}

void DelayedCalls::Clear() { calls_.clear(); }

}  // namespace engine
