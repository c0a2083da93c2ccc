#pragma once
// The registry of the program's shared state: one object per type, registered
// before the application is built and looked up by type for the life of the
// process. Registering a type twice, or looking up one that was never
// registered, is an internal fault that ends the process.
#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "platform/fatal.h"

namespace tavro::shell {

class Registry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> state) {
    auto [it, inserted] = map_.emplace(std::type_index(typeid(T)), std::move(state));
    if (!inserted) platform::fatal(std::string("state registered twice: ") + typeid(T).name());
  }

  template <class T>
  T& get() const {
    auto it = map_.find(std::type_index(typeid(T)));
    if (it == map_.end()) platform::fatal(std::string("state not managed: ") + typeid(T).name());
    return *std::any_cast<const std::shared_ptr<T>&>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::any> map_;
};

}  // namespace tavro::shell
