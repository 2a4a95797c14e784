// Owning references to GLib objects and boxed WebKit types, released when the owner goes.
#pragma once

#include <glib-object.h>

#include <utility>

namespace tessel::shell {

// Holds one reference to a T, released with `Unref`.
template <typename T, void (*Unref)(T*)>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller owns.
  static GRef adopt(T* object) { return GRef(object); }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GRef() { reset(); }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_ != nullptr) Unref(std::exchange(object_, nullptr));
  }

 private:
  explicit GRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <typename T>
void unref_object(T* object) {
  g_object_unref(object);
}

// A reference to a GObject of type T.
template <typename T>
using GObjectRef = GRef<T, unref_object<T>>;

// Returns a new reference to `object`.
template <typename T>
GObjectRef<T> ref_object(T* object) {
  return GObjectRef<T>::adopt(static_cast<T*>(g_object_ref(object)));
}

}  // namespace tessel::shell
