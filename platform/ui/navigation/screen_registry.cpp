/*
 * Turns a registered factory's view tree into an interface bound to its controller. While the
 * factory runs, ScreenBuilder's methods only record links: outlets by member pointer, control
 * actions, tap recognisers and delegate requests. ScreenRegistry::load then runs the factory with
 * the main screen's bounds and replays the records against the owner in a fixed order: outlets,
 * actions, taps, delegates, then a sweep for declared outlets still unbound. A link that cannot be
 * made is skipped and described in the returned problems; nothing here logs them.
 */
#include "platform/ui/navigation/screen_registry.h"

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/table_view.h"
#include "platform/ui/views/view.h"

namespace platform::ui {
namespace {

// The values stored in DelegateLink::kind; load dispatches on them and treats any value other than
// the first two as a table.
enum DelegateKind { kTextField = 0, kTextView = 1, kTable = 2 };

}  // namespace

void ScreenBuilder::addAction(Control& control, std::string selector, Invoker invoker,
                              unsigned events) {
  // Only a weak reference to the control is kept, so a control released before load is skipped
  // there without a problem.
  actions_.push_back({refOf(&control), std::move(selector), std::move(invoker), events});
}

Ref<TapGestureRecognizer> ScreenBuilder::addTap(View& view, std::string selector, Invoker invoker) {
  auto recognizer = std::make_shared<TapGestureRecognizer>();
  // The recogniser is attached to the view now and held strongly by the record, so load can still
  // give it a target after the factory returns.
  view.addGestureRecognizer(recognizer);
  taps_.push_back({recognizer, std::move(selector), std::move(invoker)});
  return recognizer;
}

void ScreenBuilder::delegateToOwner(TextField& field) {
  // The target is stored as a plain Object; load recovers the concrete type with a dynamic cast
  // chosen by the kind.
  delegates_.push_back({refOf(static_cast<Object*>(&field)), kTextField});
}

void ScreenBuilder::delegateToOwner(TextView& view) {
  delegates_.push_back({refOf(static_cast<Object*>(&view)), kTextView});
}

void ScreenBuilder::delegateToOwner(TableView& table) {
  delegates_.push_back({refOf(static_cast<Object*>(&table)), kTable});
}

ScreenRegistry& ScreenRegistry::shared() {
  // Allocated on first call and never deleted, so it outlives every other static that registers or
  // loads through it.
  static ScreenRegistry* registry = new ScreenRegistry();  // used during static initialisation
  return *registry;
}

void ScreenRegistry::registerScreen(std::string name, ScreenFactory factory) {
  factories_.set(std::move(name), std::move(factory));
}

bool ScreenRegistry::contains(std::string_view name) const {
  return factories_.contains(name);
}

std::vector<std::string> ScreenRegistry::names() const {
  return factories_.names();
}

ScreenRegistry::Loaded ScreenRegistry::load(std::string_view name, ViewController* owner) const {
  UI_ASSERT_MAIN_THREAD();
  const ScreenFactory factory = factories_.find(name);
  Loaded loaded;
  // An unknown name gives an empty factory, so the result carries no view and a single problem.
  if (!factory) {
    loaded.problems.push_back("no interface named \"" + std::string(name) + "\" is registered");
    return loaded;
  }
  ScreenBuilder builder(Screen::mainScreen().bounds());
  loaded.view = factory(builder);
  if (!loaded.view) {
    loaded.problems.push_back("the interface built no view");
    return loaded;
  }
  // A null owner means build only: the view comes back with no bindings and no binding problems.
  if (!owner) return loaded;
  auto& problems = loaded.problems;
  Ref<ViewController> ownerRef = refOf(owner);
  // Binding continues without a shared owner, but weakOwner is then empty, so every action
  // recorded below exists and never runs.
  if (!ownerRef) problems.push_back("the owner is not held by shared_ptr: actions cannot reach it");
  Weak<ViewController> weakOwner = ownerRef;

  for (const auto& link : builder.outlets_) {
    // slot() dynamic-casts the owner to the class that declared the member; null means the owner
    // is of an unrelated class.
    OutletBase* slot = link.slot(*owner);
    if (!slot) {
      problems.push_back("an outlet of the interface belongs to another class than " +
                         owner->className());
      continue;
    }
    // bindObject casts the object to the outlet's type; on failure the outlet keeps whatever it
    // held before.
    if (!slot->bindObject(link.object)) {
      problems.push_back("outlet \"" + slot->name() + "\" cannot hold a " +
                         link.object->className());
      continue;
    }
    // Only views take the outlet's name; constraints and other objects are bound without one.
    if (auto* view = dynamic_cast<View*>(link.object.get())) view->setOutletName(slot->name());
  }
  // Records the action under its selector; false (and a problem) when the
  // member function belongs to another class than the owner's.
  auto bindSelector = [&](const std::string& selector, const ScreenBuilder::Invoker& invoker) {
    // Actions and taps both pass through here, so the owner's table lists every selector whose
    // class matched, whatever fires it; a later binding under the same selector replaces the
    // earlier one.
    if (!invoker.accepts(*owner)) {
      problems.push_back("action \"" + selector + "\" is a member of another class than " +
                         owner->className());
      return false;
    }
    auto run = invoker.run;
    // The table's function holds the owner weakly, so calling it by selector after the owner is
    // released does nothing.
    owner->addBoundAction(selector, [weakOwner, run](Object* sender) {
      if (auto o = weakOwner.lock()) run(*o, sender);
    });
    return true;
  };
  for (const auto& link : builder.actions_) {
    Ref<Control> control = link.control.lock();
    // An expired control is skipped silently; a class mismatch is reported by bindSelector and the
    // control gets no target.
    if (!control || !bindSelector(link.selector, link.invoker)) continue;
    auto run = link.invoker.run;
    control->addTarget(
        ownerRef,
        [weakOwner, run](Control& sender) {
          if (auto o = weakOwner.lock()) run(*o, &sender);
        },
        link.events, link.selector);
  }
  for (const auto& link : builder.taps_) {
    if (!bindSelector(link.selector, link.invoker)) continue;
    auto run = link.invoker.run;
    // Taps keep no class check beyond bindSelector; the recogniser was attached to its view at
    // build time whether or not a target is added here.
    link.recognizer->addTarget(ownerRef, [weakOwner, run](GestureRecognizer& sender) {
      if (auto o = weakOwner.lock()) run(*o, &sender);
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
      // A table needs only one of the two protocols; whichever the owner implements is set and the
      // other is left unchanged.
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
  // Runs after all outlet links, so it reports outlets the interface never mentioned and also
  // those whose binding failed above.
  for (const auto& unbound : owner->unboundOutlets()) {
    problems.push_back("outlet \"" + unbound + "\" is declared but not in the interface");
  }
  return loaded;
}

}  // namespace platform::ui
