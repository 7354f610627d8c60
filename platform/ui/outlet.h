// Outlets: weak references from a controller to the views and constraints
// of its interface, set by name when the screen registry binds the tree.
#pragma once

#include <cassert>
#include <memory>

#include "platform/ui/object.h"

namespace platform::ui {

template <class T>
class Outlet {
 public:
  // The object, or null when unbound or gone. The pointer stays valid while
  // the tree holding the object lives (main thread).
  T* get() const { return ptr_.lock().get(); }
  T* operator->() const {
    T* p = get();
    assert(p && "outlet is not bound");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return !ptr_.expired(); }
  Ref<T> lock() const { return ptr_.lock(); }
  void reset() { ptr_.reset(); }
  void set(const Ref<T>& object) { ptr_ = object; }
  // False when the object is not a T.
  bool bind(const Ref<Object>& object) {
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) return false;
    ptr_ = typed;
    return true;
  }

 private:
  Weak<T> ptr_;
};

}  // namespace platform::ui
