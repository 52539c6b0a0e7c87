// Typed singletons that command groups look up on the application: one value per type.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

namespace vantorel {

// The process environment as command groups see it.
struct ProcessEnvironment {
  std::vector<std::string> args;
};

// The scopes record of the command groups; this application has no scopes.
struct Scopes {};

class StateSlots {
 public:
  // Stores the value unless a value of its type is already there; returns whether it stored.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    return slots_.try_emplace(typeid(T), std::make_shared<T>(std::move(value))).second;
  }

  // Makes the value in place (for types that cannot move, such as ones holding a lock) unless a
  // value of its type is already there; returns whether it stored.
  template <class T, class... Args>
  bool emplace(Args&&... args) {
    std::lock_guard lock(mutex_);
    if (slots_.contains(typeid(T)))
      return false;
    slots_.emplace(typeid(T), std::make_shared<T>(std::forward<Args>(args)...));
    return true;
  }

  // The value of that type, or nullptr when none was stored.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    const auto it = slots_.find(typeid(T));
    if (it == slots_.end())
      return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace vantorel
