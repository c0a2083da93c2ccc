#pragma once
// Connecting a handler to a GObject signal through one typed road: the
// handler is a plain function (or a lambda without captures, with `+`) whose
// first parameter takes the instance, so that a handler written for another
// object does not compile; the one cast to GCallback lives here. GObject
// types are C structs, so a handler for a parent type (GtkWidget for a
// GtkWindow) is connected to the instance cast to that type.
#include <glib-object.h>

#include <memory>
#include <type_traits>

namespace tavro::shell {

template <class Instance, class Result, class First, class... Rest>
gulong connect_signal(Instance* instance, const char* signal, Result (*handler)(First, Rest...),
                      gpointer data = nullptr, GConnectFlags flags = GConnectFlags(0),
                      GClosureNotify release = nullptr) {
  static_assert(std::is_pointer_v<First>, "a handler takes the instance first");
  static_assert(std::is_convertible_v<Instance*, First> || std::is_same_v<First, gpointer>,
                "a handler's first parameter takes the instance");
  return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data,
                               release, flags);
}

// As above, with `data` owned by the connection: deleted when the handler is
// disconnected or the instance is finalized.
template <class Instance, class Handler, class Data>
gulong connect_signal(Instance* instance, const char* signal, Handler handler,
                      std::unique_ptr<Data> data) {
  return connect_signal(instance, signal, handler, data.release(), GConnectFlags(0),
                        [](gpointer held, GClosure*) { delete static_cast<Data*>(held); });
}

}  // namespace tavro::shell
