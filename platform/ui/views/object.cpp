/*
 * Object's className demangles the dynamic type's name, cuts template arguments and namespaces,
 * and maps the toolkit's own classes to the platform names in a fixed table, caching one result
 * per type. Associated objects live in a string-keyed map of type-erased shared pointers,
 * allocated on first use.
 */
#include "platform/ui/views/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace platform::ui {
namespace {

// The toolkit classes and the names the phone platform gives them.
const std::map<std::string_view, std::string_view>& platformNames() {
  static const std::map<std::string_view, std::string_view> names = {
      {"Object", "NSObject"},
      {"Responder", "UIResponder"},
      {"View", "UIView"},
      {"Window", "UIWindow"},
      {"Label", "UILabel"},
      {"Control", "UIControl"},
      {"Button", "UIButton"},
      {"TextField", "UITextField"},
      {"TextView", "UITextView"},
      {"ImageView", "UIImageView"},
      {"ScrollView", "UIScrollView"},
      {"TableView", "UITableView"},
      {"TableViewCell", "UITableViewCell"},
      {"ProgressView", "UIProgressView"},
      {"ViewController", "UIViewController"},
      {"NavigationController", "UINavigationController"},
      {"AlertController", "UIAlertController"},
      {"GestureRecognizer", "UIGestureRecognizer"},
      {"TapGestureRecognizer", "UITapGestureRecognizer"},
      {"PanGestureRecognizer", "UIPanGestureRecognizer"},
      {"LongPressGestureRecognizer", "UILongPressGestureRecognizer"},
      {"LayoutConstraint", "NSLayoutConstraint"},
      {"WindowScene", "UIWindowScene"},
  };
  return names;
}

std::string demangle(const char* mangled) {
  int status = 0;
  char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // If demangling fails, the raw mangled name is kept; free on a null pointer does nothing.
  std::string result = (status == 0 && text != nullptr) ? text : mangled;
  std::free(text);
  return result;
}

std::string runtimeName(const std::type_info& type) {
  const std::string full = demangle(type.name());
  constexpr std::string_view kToolkit = "platform::ui::";
  // Strip template arguments, then namespaces.
  std::string_view name = full;
  // Cutting at the first '<' keeps a '::' inside template arguments from being taken as the last
  // namespace: 'std::vector<platform::ui::View>' becomes 'vector'.
  if (auto angle = name.find('<'); angle != std::string_view::npos) name = name.substr(0, angle);
  // The prefix is tested before the namespaces go, so only classes in platform::ui get the table's
  // names: 'app::View' answers 'View', while 'platform::ui::View' answers 'UIView'.
  const bool toolkit = name.substr(0, kToolkit.size()) == kToolkit;
  if (auto colon = name.rfind("::"); colon != std::string_view::npos) name = name.substr(colon + 2);
  if (toolkit) {
    const auto& names = platformNames();
    if (auto it = names.find(name); it != names.end()) return std::string(it->second);
  }
  return std::string(name);
}

}  // namespace

Object::~Object() = default;

std::string Object::className() const {
  // One cache serves every object and is guarded by a mutex; each dynamic type is demangled only
  // the first time it is asked for.
  static std::mutex mutex;
  static std::unordered_map<std::type_index, std::string> cache;
  const std::type_info& type = typeid(*this);
  std::lock_guard lock(mutex);
  // try_emplace adds an empty name only for a new type, and that name is filled under the same
  // lock.
  auto [it, inserted] = cache.try_emplace(std::type_index(type));
  if (inserted) it->second = runtimeName(type);
  return it->second;
}

void Object::setAssociatedObject(const std::string& key, std::shared_ptr<void> value) {
  // A null value erases the key and never allocates the map.
  if (!value) {
    if (associated_) associated_->erase(key);
    return;
  }
  if (!associated_) associated_ = std::make_unique<std::map<std::string, std::shared_ptr<void>>>();
  (*associated_)[key] = std::move(value);
}

std::shared_ptr<void> Object::associatedObject(const std::string& key) const {
  if (!associated_) return nullptr;
  const auto found = associated_->find(key);
  return found == associated_->end() ? nullptr : found->second;
}

}  // namespace platform::ui
