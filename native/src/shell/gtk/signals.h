#pragma once
// Connecting a handler to a GObject signal through one typed road: the
// handler is a plain function (or a lambda without captures, with `+`) whose
// first parameter takes the instance, so that a handler written for another
// object does not compile; the one cast to GCallback lives here.
#include <glib-object.h>

#include <type_traits>

namespace tavro::shell {

template <class Instance, class Result, class First, class... Rest>
gulong connect_signal(Instance* instance, const char* signal, Result (*handler)(First, Rest...),
                      gpointer data = nullptr, GConnectFlags flags = GConnectFlags(0)) {
  static_assert(std::is_pointer_v<First>, "a handler takes the instance first");
  static_assert(std::is_convertible_v<Instance*, First> || std::is_same_v<First, gpointer> ||
                    std::is_base_of_v<std::remove_pointer_t<First>, Instance>,
                "a handler's first parameter takes the instance");
  return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data,
                               nullptr, flags);
}

}  // namespace tavro::shell
