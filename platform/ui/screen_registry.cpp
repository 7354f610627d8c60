/*
 * A ScreenBuilder records what a factory asks for, and load replays it: outlets go to the owner's
 * bindOutlet, actions and taps get targets that look up the owner's selector when they fire, and
 * delegate links are set when the owner implements the protocol. The registry is a name-to-factory
 * list behind a mutex.
 */
#include "platform/ui/screen_registry.h"

#include <cctype>

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/main_thread.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
namespace {

// The values stored in DelegateLink::kind; load treats anything other than 0 or 1 as a table.
enum DelegateKind { kTextField = 0, kTextView = 1, kTable = 2 };

}  // namespace

void ScreenBuilder::nameForQueries(Object* object, const std::string& name) {
  // Only views take the name; constraints and other objects are just recorded as outlets.
  if (auto* view = dynamic_cast<View*>(object)) view->setOutletName(name);
}

void ScreenBuilder::action(Control& control, std::string selector, unsigned events) {
  // The control is held weakly, so a control dropped before load is skipped there.
  actions_.push_back({refOf(&control), std::move(selector), events});
}

// The recogniser is attached to the view now and held strongly; its target is added only when load
// binds an owner.
Ref<TapGestureRecognizer> ScreenBuilder::tapAction(View& view, std::string selector) {
  auto recognizer = std::make_shared<TapGestureRecognizer>();
  view.addGestureRecognizer(recognizer);
  taps_.push_back({recognizer, std::move(selector)});
  return recognizer;
}

void ScreenBuilder::delegateToOwner(TextField& field) {
  delegates_.push_back({refOf(static_cast<Object*>(&field)), kTextField});
}

void ScreenBuilder::delegateToOwner(TextView& view) {
  delegates_.push_back({refOf(static_cast<Object*>(&view)), kTextView});
}

void ScreenBuilder::delegateToOwner(TableView& table) {
  delegates_.push_back({refOf(static_cast<Object*>(&table)), kTable});
}

std::string ScreenBuilder::twinName(std::string_view prefix, std::string_view name) {
  // ("portrait", "accountTextField") gives "portraitAccountTextField"; the cast to unsigned char
  // keeps toupper defined for bytes above 127.
  if (prefix.empty() || name.empty()) return std::string(name);
  std::string out(prefix);
  out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  out += name.substr(1);
  return out;
}

ScreenRegistry& ScreenRegistry::shared() {
  // Created on first call whichever static initialiser runs first, and never destroyed.
  static ScreenRegistry* registry = new ScreenRegistry();  // used during static initialisation
  return *registry;
}

void ScreenRegistry::registerScreen(std::string name, ScreenFactory factory) {
  std::lock_guard lock(mutex_);
  // A repeated name replaces the factory in place, so names() keeps first-registration order with
  // each name once.
  for (auto& entry : factories_) {
    if (entry.first == name) {
      entry.second = std::move(factory);
      return;
    }
  }
  factories_.emplace_back(std::move(name), std::move(factory));
}

bool ScreenRegistry::contains(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& entry : factories_) {
    if (entry.first == name) return true;
  }
  return false;
}

std::vector<std::string> ScreenRegistry::names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& entry : factories_) out.push_back(entry.first);
  return out;
}

ScreenRegistry::Loaded ScreenRegistry::load(std::string_view name, ViewController* owner) const {
  UI_ASSERT_MAIN_THREAD();
  ScreenFactory factory;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : factories_) {
      if (entry.first == name) factory = entry.second;
    }
  }
  Loaded loaded;
  if (!factory) {
    loaded.problems.push_back("no interface named \"" + std::string(name) + "\" is registered");
    return loaded;
  }
  // The builder gets the screen bounds at load time, so a factory can pick its portrait or
  // landscape tree from them.
  ScreenBuilder builder(Screen::mainScreen().bounds());
  loaded.view = factory(builder);
  if (!loaded.view) {
    loaded.problems.push_back("the interface built no view");
    return loaded;
  }
  // Without an owner nothing is bound and no unbound-outlet check runs.
  if (!owner) return loaded;
  auto& problems = loaded.problems;
  Ref<ViewController> ownerRef = refOf(owner);
  if (!ownerRef) problems.push_back("the owner is not held by shared_ptr: actions cannot reach it");
  // Targets capture only this weak pointer, so a control does not keep its controller alive, and a
  // closure does nothing once the controller is gone; the selector is resolved again on each
  // event.
  Weak<ViewController> weakOwner = ownerRef;

  for (const auto& [outletName, object] : builder.outlets_) {
    if (!owner->bindOutlet(outletName, object)) {
      problems.push_back("outlet \"" + outletName + "\" (" + object->className() +
                         ") is unknown to " + owner->className() + " or of another kind");
    }
  }
  for (const auto& link : builder.actions_) {
    Ref<Control> control = link.control.lock();
    if (!control) continue;
    if (!owner->action(link.selector)) {
      problems.push_back("action \"" + link.selector + "\" is unknown to " + owner->className());
      continue;
    }
    const std::string selector = link.selector;
    control->addTarget(
        ownerRef,
        [weakOwner, selector](Control& sender) {
          if (auto o = weakOwner.lock()) {
            if (auto fn = o->action(selector)) fn(&sender);
          }
        },
        link.events, selector);
  }
  for (const auto& link : builder.taps_) {
    if (!owner->action(link.selector)) {
      problems.push_back("action \"" + link.selector + "\" is unknown to " + owner->className());
      continue;
    }
    const std::string selector = link.selector;
    link.recognizer->addTarget(ownerRef, [weakOwner, selector](GestureRecognizer& sender) {
      if (auto o = weakOwner.lock()) {
        if (auto fn = o->action(selector)) fn(&sender);
      }
    });
  }
  for (const auto& link : builder.delegates_) {
    Ref<Object> target = link.target.lock();
    if (!target) continue;
    bool ok = false;
    if (link.kind == kTextField) {
      auto d = std::dynamic_pointer_cast<TextFieldDelegate>(ownerRef);
      if (auto field = std::dynamic_pointer_cast<TextField>(target); field && d) {
        field->setDelegate(d);
        ok = true;
      }
    } else if (link.kind == kTextView) {
      auto d = std::dynamic_pointer_cast<TextViewDelegate>(ownerRef);
      if (auto view = std::dynamic_pointer_cast<TextView>(target); view && d) {
        view->setDelegate(d);
        ok = true;
      }
    } else {
      auto source = std::dynamic_pointer_cast<TableViewDataSource>(ownerRef);
      auto d = std::dynamic_pointer_cast<TableViewDelegate>(ownerRef);
      // A table needs only one of the two protocols and gets whichever the owner implements.
      if (auto table = std::dynamic_pointer_cast<TableView>(target); table && (source || d)) {
        if (source) table->setDataSource(source);
        if (d) table->setDelegate(d);
        ok = true;
      }
    }
    if (!ok) {
      problems.push_back(target->className() + " delegate: " + owner->className() +
                         " does not implement the protocol");
    }
  }
  // Runs after every outlet in the tree has been bound, so only outlets the factory never named
  // remain.
  for (const auto& unbound : owner->unboundOutlets()) {
    problems.push_back("outlet \"" + unbound + "\" is declared but not in the interface");
  }
  return loaded;
}

}  // namespace platform::ui
