#pragma once
// Owning holders for GLib's reference-counted and allocated values, so that
// each is released once, on every path, without a hand-written unref. They
// live with the platform so that every layer above, GTK or not, holds GLib
// values the same way.
#include <glib-object.h>

#include <memory>

namespace tavro::platform {

// Releases a value with the function its library gives for it.
template <auto release>
struct ReleaseWith {
  template <class T>
  void operator()(T* value) const {
    release(value);
  }
};

// Holds a value released by `release` (an unref or a free), for the types
// that have no holder of their own below, e.g. `Held<GSource, g_source_unref>`.
template <class T, auto release>
using Held = std::unique_ptr<T, ReleaseWith<release>>;

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Holds one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" result).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of its own.
template <class T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// A string allocated by GLib.
using GCharPtr = Held<gchar, g_free>;
using GErrorPtr = Held<GError, g_error_free>;
using GUriPtr = Held<GUri, g_uri_unref>;
using GVariantPtr = Held<GVariant, g_variant_unref>;
using GVariantIterPtr = Held<GVariantIter, g_variant_iter_free>;
using GSourcePtr = Held<GSource, g_source_unref>;
using GMainContextPtr = Held<GMainContext, g_main_context_unref>;

}  // namespace tavro::platform
