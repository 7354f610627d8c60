// The base of the toolkit's reference-counted objects: views, controllers,
// gesture recognisers and layout constraints. Objects are always held by
// std::shared_ptr (create them with std::make_shared or the classes' make()).
#pragma once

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
