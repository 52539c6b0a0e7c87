// Heap objects handed to GLib (or WebKit) as the user data of a callback, together with the
// function that frees them: the toolkit owns the object from the hand-over until it calls that
// function (a destroy notify). The pair keeps every such hand-over in one form.
#pragma once

#include <memory>
#include <utility>

namespace vantorel::gtk {

// Makes the object and lets go of it, for the toolkit to own.
template <class T, class... Args>
T* new_user_data(Args&&... args) {
  return std::make_unique<T>(std::forward<Args>(args)...).release();
}

// Frees an object made by new_user_data<T>: the destroy notify of its hand-over.
template <class T>
void free_user_data(void* data) noexcept {
  const std::unique_ptr<T> owned(static_cast<T*>(data));
}

}  // namespace vantorel::gtk
