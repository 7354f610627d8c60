// Screens built in code, registered under their interface-file name.
//
// A factory builds a screen's view tree with a ScreenBuilder, naming its
// outlets (views and constraints) and connecting its actions and delegates by
// name. Loading binds them to the owning controller: outlets through
// bindOutlet, actions through action(selector) (held weakly: an action runs
// only while the controller lives), delegates to the controller when it
// implements the protocol. Every name that does not resolve is reported
// loudly (logged and returned), as are declared outlets left unbound.
//
// A screen with a portrait and a landscape tree builds both from one
// function called twice with a TreeVariant, whose name() gives the twin's
// outlet name ("accountTextField" / "portraitAccountTextField").
//
// Registration: call ScreenRegistry::shared().registerScreen() from a setup
// function, or use a static ScreenRegistration object (in a library, make
// sure the object file is linked in). Main thread only, except registration.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/object.h"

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

  // Names a view (or constraint) as the owner's outlet `name`; views also
  // take the name for queries and dumps. Returns the object.
  template <class T>
  Ref<T> outlet(std::string name, Ref<T> object) {
    nameForQueries(object.get(), name);
    outlets_.push_back({std::move(name), object});
    return object;
  }
  // Connects control events to the owner's action `selector`.
  void action(Control& control, std::string selector,
              unsigned events = ControlEvent::TouchUpInside);
  // A tap recogniser on `view` whose action is the owner's `selector`.
  Ref<TapGestureRecognizer> tapAction(View& view, std::string selector);
  // The owner becomes the delegate (it must implement the protocol).
  void delegateToOwner(TextField& field);
  void delegateToOwner(TextView& view);
  // The owner becomes data source and delegate.
  void delegateToOwner(TableView& table);

  // "accountTextField" with prefix "portrait" is "portraitAccountTextField";
  // an empty prefix leaves the name as it is.
  static std::string twinName(std::string_view prefix, std::string_view name);

 private:
  friend class ScreenRegistry;
  static void nameForQueries(Object* object, const std::string& name);
  struct ActionLink {
    Weak<Control> control;
    std::string selector;
    unsigned events;
  };
  struct TapLink {
    Ref<TapGestureRecognizer> recognizer;
    std::string selector;
  };
  struct DelegateLink {
    Weak<Object> target;
    int kind;  // 0 text field, 1 text view, 2 table
  };
  Rect bounds_;
  std::vector<std::pair<std::string, Ref<Object>>> outlets_;
  std::vector<ActionLink> actions_;
  std::vector<TapLink> taps_;
  std::vector<DelegateLink> delegates_;
};

// One of a screen's twin trees.
struct TreeVariant {
  std::string prefix;  // "" or "portrait" / "landscape"
  bool landscape = false;
  std::string name(std::string_view base) const { return ScreenBuilder::twinName(prefix, base); }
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
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, ScreenFactory>> factories_;
};

struct ScreenRegistration {
  ScreenRegistration(std::string name, ScreenFactory factory) {
    ScreenRegistry::shared().registerScreen(std::move(name), std::move(factory));
  }
};

}  // namespace platform::ui
