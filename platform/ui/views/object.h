// The base of the toolkit's reference-counted objects: views, controllers,
// gesture recognisers and layout constraints. Objects are always held by
// std::shared_ptr (create them with std::make_shared or the classes' make()).
#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform::ui {

template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using Weak = std::weak_ptr<T>;

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // The runtime class name. The toolkit's own classes answer the phone
  // platform's names ("UIView", "UILabel", "UITapGestureRecognizer"); any
  // other class answers its unqualified C++ name ("LoginViewController").
  virtual std::string className() const;

  // Values attached to the object under a key, as the runtime's associated
  // objects: held strongly until replaced, cleared (nullptr) or the object
  // goes. Same thread rules as the object itself.
  void setAssociatedObject(const std::string& key, std::shared_ptr<void> value);
  std::shared_ptr<void> associatedObject(const std::string& key) const;

 private:
  // Allocated on the first attachment: most objects never carry one.
  std::unique_ptr<std::map<std::string, std::shared_ptr<void>>> associated_;
};

// A shared pointer to an object that is held by shared_ptr; null otherwise.
template <class T>
Ref<T> refOf(T* object) {
  if (object == nullptr) return nullptr;
  return std::dynamic_pointer_cast<T>(object->weak_from_this().lock());
}

template <class T>
Weak<T> weakOf(T* object) {
  return refOf(object);
}

}  // namespace platform::ui
