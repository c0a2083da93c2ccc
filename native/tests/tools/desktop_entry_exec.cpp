// desktop_entry_exec FILE: prints the program that a desktop entry starts,
// read as GLib reads it (the key file's unescaping, then the Exec line's
// quoting), and exits 1 when GLib does not take the entry as an application
// whose program exists.
#include <gio/gdesktopappinfo.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_entry_exec FILE\n");
    return 2;
  }
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(argv[1]);
  if (!info) return 1;
  gchar** exec_argv = nullptr;
  const bool parsed = g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info)), nullptr,
                                         &exec_argv, nullptr);
  if (parsed) std::printf("%s", exec_argv[0]);
  g_strfreev(exec_argv);
  g_object_unref(info);
  return parsed ? 0 : 1;
}
