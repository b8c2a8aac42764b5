#pragma once
// The enabled instances of one component type, in the order they were enabled.
// A component joins in OnEnable and leaves in OnDisable; systems that walk every
// camera, light or renderer read the list instead of searching the scene.
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class EnabledList {
 public:
  static void Add(T* item) {
    auto& list = Items();
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
  static void Remove(T* item) {
    auto& list = Items();
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }
  static const std::vector<T*>& All() { return Items(); }
  static T* First() { return Items().empty() ? nullptr : Items().front(); }

 private:
  static std::vector<T*>& Items() {
    static std::vector<T*> items;
    return items;
  }
};

}  // namespace engine
