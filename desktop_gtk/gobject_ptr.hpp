// Ownership of GObjects and of GLib's heap values. A GObjectPtr says at its construction whether
// it takes over a reference the caller already owns (adopt) or adds one of its own (ref), so a
// reading of the code shows who owns what. Floating references are sunk on adoption: the holder
// then owns the one reference there is.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace vantorel::gtk {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;

  // Takes over the reference the caller owns (a full transfer, or a new floating object).
  static GObjectPtr adopt(T* object) {
    if (object != nullptr && g_object_is_floating(object))
      g_object_ref_sink(object);
    return GObjectPtr(object);
  }
  // Adds a reference of its own to an object someone else owns.
  static GObjectPtr ref(T* object) {
    if (object != nullptr)
      g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr)
      g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this == &other)
      return *this;
    GObjectPtr copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    GObjectPtr moved(std::move(other));
    std::swap(object_, moved.object_);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() {
    if (T* old = std::exchange(object_, nullptr))
      g_object_unref(old);
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A weak reference: gives a reference of its own to the object while it lives, none once it is
// gone.
template <class T>
class GObjectWeakRef {
 public:
  GObjectWeakRef() { g_weak_ref_init(&ref_, nullptr); }
  ~GObjectWeakRef() { g_weak_ref_clear(&ref_); }
  GObjectWeakRef(const GObjectWeakRef&) = delete;
  GObjectWeakRef& operator=(const GObjectWeakRef&) = delete;

  void set(T* object) { g_weak_ref_set(&ref_, object); }
  GObjectPtr<T> get() const { return GObjectPtr<T>::adopt(static_cast<T*>(g_weak_ref_get(&ref_))); }

 private:
  mutable GWeakRef ref_{};
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GStrvFree {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// A GVariant that is not floating and that the holder owns a reference to (one that a call
// returned with transfer full).
struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

}  // namespace vantorel::gtk

namespace vantorel::gtk {

// Disconnects a handler the caller connected. A widget's destruction already disconnects every
// handler while others may still hold the widget, so a handler that is gone is left alone.
inline void disconnect_handler(gpointer instance, gulong handler) {
  if (instance != nullptr && handler != 0 && g_signal_handler_is_connected(instance, handler))
    g_signal_handler_disconnect(instance, handler);
}

}  // namespace vantorel::gtk
