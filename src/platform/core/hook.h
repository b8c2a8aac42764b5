#pragma once
// A call slot that a component fills in for code that cannot name it. The game's
// folders depend on each other in one direction only; where a lower folder must
// reach a component of a higher one (the player's controls firing the gun, the
// settings reaching the camera), the lower folder declares a Hook and the higher
// component binds it when it is created. The hook is tied to its owner: once the
// owner is destroyed it reads empty and calling it does nothing.
#include <functional>
#include <utility>

#include "platform/core/object.h"

namespace engine {

template <class Sig>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
 public:
  void Bind(Object* owner, std::function<R(Args...)> fn) {
    owner_ = owner;
    fn_ = std::move(fn);
  }
  // Clears the hook only if `owner` still holds it, so a newer binding survives an old owner.
  void Unbind(const Object* owner) {
    if (owner_.get() == owner) Reset();
  }
  void Reset() {
    owner_.reset();
    fn_ = nullptr;
  }
  explicit operator bool() const { return owner_.get() != nullptr && fn_ != nullptr; }
  Object* owner() const { return owner_.get(); }

  // Calls the bound function; without one, returns a default R.
  R operator()(Args... args) const {
    if (!*this) {
      if constexpr (!std::is_void_v<R>) return R{};
      else return;
    }
    return fn_(std::forward<Args>(args)...);
  }

 private:
  Ref<Object> owner_;
  std::function<R(Args...)> fn_;
};

}  // namespace engine
