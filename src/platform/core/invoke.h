#pragma once
// Delayed and repeating calls of registered methods by name, in scaled time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Component;

class DelayedCalls {
 public:
  static DelayedCalls& Get();
  void Add(Component* target, const std::string& method, float delay, float repeatRate);
  void Cancel(const Component* target);
  void Cancel(const Component* target, const std::string& method);
  bool IsPending(const Component* target, const std::string& method) const;
  bool IsPending(const Component* target) const;
  // Runs every call due at or before Time::time, in due order (ties in order of request).
  // `timedOnly`: the pass before a fixed step, which runs the single calls with a delay that are
  // due by the step's time (a weapon re-armed, an enemy ready to swing), so that the step sees
  // them on the same step at every frame rate. Repeating calls and calls without a delay (for
  // the frame's pass, at most one of a chain a frame) keep to the frame's pass.
  void RunDue(bool timedOnly = false);
  void Clear();
  size_t count() const { return calls_.size(); }

 private:
  struct Call {
    Ref<Component> target;
    const Component* key;
    std::string method;
    double due;
    float repeatRate;  // <= 0: once
    uint64_t seq;
    bool cancelled;
    bool timed;  // once, after a delay above 0
  };
  std::vector<Call> calls_;
  uint64_t nextSeq_ = 0;
};

}  // namespace engine
