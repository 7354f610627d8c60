// Outlets: weak references from a controller to the views and constraints
// of its interface.
//
// A screen declares each outlet once, as a member that names itself:
//
//   UI_OUTLET(TextField, accountTextField);
//
// The member registers with its owner (the controller) under its own name;
// the interface's builder binds it through a member pointer
// (ScreenBuilder::outlet), so the name is never spelled again. Outlets are
// neither copied nor moved: the owner's table points at them.
#pragma once

#include <cassert>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/views/object.h"

namespace platform::ui {

// What the owner's table knows of an outlet, whatever it points at.
class OutletBase {
 public:
  virtual ~OutletBase() = default;
  const std::string& name() const { return name_; }
  // False when the object is not of the outlet's kind.
  virtual bool bindObject(const Ref<Object>& object) = 0;
  virtual bool isBound() const = 0;

 protected:
  OutletBase() = default;
  explicit OutletBase(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

// The named outlets of one object (a controller), by name.
class OutletOwner {
 public:
  OutletOwner() = default;
  OutletOwner(const OutletOwner&) = delete;
  OutletOwner& operator=(const OutletOwner&) = delete;

  // Called by each named outlet as it is constructed.
  void registerOutlet(OutletBase& outlet) { outlets_[outlet.name()] = &outlet; }
  OutletBase* findOutlet(std::string_view name) const {
    auto it = outlets_.find(name);
    return it == outlets_.end() ? nullptr : it->second;
  }
  std::vector<std::string> declaredOutlets() const {
    std::vector<std::string> names;
    for (const auto& entry : outlets_) names.push_back(entry.first);
    return names;
  }
  std::vector<std::string> unboundOutlets() const {
    std::vector<std::string> names;
    for (const auto& [name, outlet] : outlets_) {
      if (!outlet->isBound()) names.push_back(name);
    }
    return names;
  }

 protected:
  ~OutletOwner() = default;

 private:
  std::map<std::string, OutletBase*, std::less<>> outlets_;
};

template <class T>
class Outlet final : public OutletBase {
 public:
  // An unnamed outlet, set by code.
  Outlet() = default;
  // A named outlet of `owner`'s interface.
  Outlet(OutletOwner* owner, std::string name) : OutletBase(std::move(name)) {
    owner->registerOutlet(*this);
  }
  Outlet(const Outlet&) = delete;
  Outlet& operator=(const Outlet&) = delete;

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

  bool bindObject(const Ref<Object>& object) override {
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) return false;
    ptr_ = typed;
    return true;
  }
  bool isBound() const override { return !ptr_.expired(); }

 private:
  Weak<T> ptr_;
};

}  // namespace platform::ui

// Declares the outlet `member` of type Outlet<Type>, named "member", in a
// class derived from OutletOwner (every view controller is one).
#define UI_OUTLET(Type, member)         \
  ::platform::ui::Outlet<Type> member { \
    this, #member                       \
  }
