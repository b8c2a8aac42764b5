#pragma once
// Base of everything that lives in a scene, and the weak handle that reads
// empty once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

struct LifeToken {};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint64_t GetInstanceID() const { return instanceId_; }
  // False once the object has been removed at the end of the frame it was destroyed in.
  bool IsAlive() const { return token_ != nullptr; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

  // Destroy() was called and takes effect at the end of this frame.
  bool IsDestroyPending() const { return destroyPending_; }

 protected:
  friend class World;
  void MarkDead() { token_.reset(); }
  bool destroyPending_ = false;

 private:
  uint64_t instanceId_;
  std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) token_ = p->lifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() {
    ptr_ = nullptr;
    token_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> token_;
};

}  // namespace engine
