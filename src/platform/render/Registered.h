// A process-wide list of the live, enabled components of one render type (cameras, lights,
// renderers, particle systems, flares), so the renderer walks them without scanning every
// component of the scene each frame.
#pragma once

#include <vector>

namespace engine {

template <typename T>
class Registered {
 public:
  static const std::vector<T*>& All() { return List(); }

 protected:
  Registered() = default;
  ~Registered() { Unregister(); }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

  void Register(T* self) {
    if (index_ >= 0) return;
    index_ = static_cast<int>(List().size());
    List().push_back(self);
  }
  void Unregister() {
    if (index_ < 0) return;
    auto& list = List();
    T* last = list.back();
    list[static_cast<size_t>(index_)] = last;
    Registered& moved = *last;  // a reference: no null check from the base-class adjustment
    moved.index_ = index_;
    list.pop_back();
    index_ = -1;
  }

 private:
  static std::vector<T*>& List() {
    static auto* list = new std::vector<T*>();  // outlives every component, even static ones
    return *list;
  }
  int index_ = -1;
};

}  // namespace engine
