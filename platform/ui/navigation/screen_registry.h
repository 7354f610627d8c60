// Screens built in code, registered under their interface-file name.
//
// A factory builds a screen's view tree with a ScreenBuilder. It binds views
// and constraints to the owner's outlets through member pointers
// (`b.outlet(&LoginViewController::sureBtn, Button::make())`: the outlet's
// name comes from its declaration), actions to the owner's member functions
// with the selector written once at the binding
// (`b.action(*button, "actionOnSureBtn:", &LoginViewController::actionOnSureBtn)`),
// and delegates to the owner when it implements the protocol. Loading binds
// them to the owning controller; actions hold it weakly (an action runs only
// while the controller lives). Every binding that does not resolve (an owner
// of another class, a missing protocol) is reported loudly, logged and
// returned, as are declared outlets left unbound.
//
// A screen with a portrait and a landscape tree builds both from one
// function: see twin_trees.h.
//
// Registration: call ScreenRegistry::shared().registerScreen() from the
// screen folder's registration function (no static registration objects:
// the linker drops them from static libraries). Main thread only, except
// registration.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/foundation/named_registry.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/navigation/outlet.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/object.h"

namespace platform::ui {

class View;
class ViewController;
class TapGestureRecognizer;
class TextField;
class TextView;
class TableView;

class ScreenBuilder {
 public:
  explicit ScreenBuilder(Rect bounds) : bounds_(bounds) {}

  // The main screen's bounds when the interface is loaded.
  Rect bounds() const { return bounds_; }
  bool isLandscape() const { return bounds_.width() > bounds_.height(); }

  // Binds `object` (a view or a constraint) to the owner's outlet `member`;
  // views also take the outlet's name for queries and dumps. Returns the
  // object.
  template <class C, class T, class U>
  Ref<U> outlet(Outlet<T> C::*member, Ref<U> object) {
    static_assert(std::is_convertible_v<U*, T*>, "the outlet cannot hold this kind of object");
    Ref<Object> held = object;
    outlets_.push_back({held, [member](ViewController& owner) -> OutletBase* {
                          auto* typed = dynamic_cast<C*>(&owner);
                          return typed ? &(typed->*member) : nullptr;
                        }});
    return object;
  }

  // Connects control events to the owner's member function under `selector`.
  template <class C>
  void action(Control& control, std::string selector, void (C::*function)(Object*),
              unsigned events = ControlEvent::TouchUpInside) {
    addAction(control, std::move(selector), bindMember(function), events);
  }
  // A tap recogniser on `view` whose action is the owner's member function.
  template <class C>
  Ref<TapGestureRecognizer> tapAction(View& view, std::string selector,
                                      void (C::*function)(Object*)) {
    return addTap(view, std::move(selector), bindMember(function));
  }
  // The owner becomes the delegate (it must implement the protocol).
  void delegateToOwner(TextField& field);
  void delegateToOwner(TextView& view);
  // The owner becomes data source and delegate.
  void delegateToOwner(TableView& table);

 private:
  friend class ScreenRegistry;
  // Runs a member function of the owner; `accepts` tells whether an owner
  // is of the function's class.
  struct Invoker {
    std::function<bool(ViewController& owner)> accepts;
    std::function<void(ViewController& owner, Object* sender)> run;
  };
  template <class C>
  static Invoker bindMember(void (C::*function)(Object*)) {
    return {[](ViewController& owner) { return dynamic_cast<C*>(&owner) != nullptr; },
            [function](ViewController& owner, Object* sender) {
              if (auto* typed = dynamic_cast<C*>(&owner)) (typed->*function)(sender);
            }};
  }
  void addAction(Control& control, std::string selector, Invoker invoker, unsigned events);
  Ref<TapGestureRecognizer> addTap(View& view, std::string selector, Invoker invoker);

  struct OutletLink {
    Ref<Object> object;
    std::function<OutletBase*(ViewController&)> slot;
  };
  struct ActionLink {
    Weak<Control> control;
    std::string selector;
    Invoker invoker;
    unsigned events;
  };
  struct TapLink {
    Ref<TapGestureRecognizer> recognizer;
    std::string selector;
    Invoker invoker;
  };
  struct DelegateLink {
    Weak<Object> target;
    int kind;  // 0 text field, 1 text view, 2 table
  };
  Rect bounds_;
  std::vector<OutletLink> outlets_;
  std::vector<ActionLink> actions_;
  std::vector<TapLink> taps_;
  std::vector<DelegateLink> delegates_;
};

// One of a screen's twin trees: the landscape tree `mainView` and the
// portrait tree `portraitMainView`, whose outlets carry the prefix
// "portrait".
struct TreeVariant {
  bool landscape = true;
  // The outlet of this tree among a landscape / portrait pair.
  template <class M>
  M pick(M landscapeMember, M portraitMember) const {
    return landscape ? landscapeMember : portraitMember;
  }
};

using ScreenFactory = std::function<Ref<View>(ScreenBuilder&)>;

class ScreenRegistry {
 public:
  static ScreenRegistry& shared();

  // Replaces an earlier registration of the same name. Any thread.
  void registerScreen(std::string name, ScreenFactory factory);
  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

  struct Loaded {
    Ref<View> view;
    std::vector<std::string> problems;
  };
  // Builds the screen and binds it to `owner` (null: build only). An unknown
  // name gives no view and a problem.
  Loaded load(std::string_view name, ViewController* owner) const;

 private:
  ScreenRegistry() = default;
  platform::NamedRegistry<ScreenFactory> factories_;
};

}  // namespace platform::ui
