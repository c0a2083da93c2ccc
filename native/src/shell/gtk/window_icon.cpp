/*
 * Decodes PNG bytes held in memory and hands the picture to GTK as the default window icon; empty
 * or undecodable bytes leave the default as it was.
 */
#include "shell/gtk/window_icon.h"

#include <gtk/gtk.h>

#include "platform/glib_holders.h"

namespace tavro::shell {

using platform::adopt;

void load_default_icon(const std::string& png) {
  if (png.empty()) return;
  const auto loader = adopt(gdk_pixbuf_loader_new());
  GError* error = nullptr;
  if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(),
                              &error) &&
      gdk_pixbuf_loader_close(loader.get(), &error)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get()))
      gtk_window_set_default_icon(icon);
  } else {
    g_clear_error(&error);
    // A loader has to be closed before its last reference goes, also when the write failed.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
}

}  // namespace tavro::shell
