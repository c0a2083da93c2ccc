// The GTK menu bar, in a child process under the test's display: the bound
// accelerators reach the listener with their item's id, the shortcuts that
// are only shown leave their keys alone, and a replaced bar takes its
// accelerators with it.
#include "shell/gtk/menu_bar.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "menu/build_menu.h"
#include "platform/glib_holders.h"

namespace tavro::shell {
namespace {

// A key to press: the name printed in the result, the unshifted symbol in most cases, and the
// modifiers held with it.
struct Key {
  const char* name;
  guint keyval;
  GdkModifierType modifiers;
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
constexpr auto kCtrlAlt = GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK);

// The order matters: results are printed in it and compared as one text, so a key added here needs
// its line at the same place in expected(). "Ctrl+Plus" includes Shift, which a US layout needs to
// type a plus.
const Key kKeys[] = {
    {"Ctrl+N", GDK_KEY_n, kCtrl},
    {"Ctrl+Shift+N", GDK_KEY_n, kCtrlShift},
    {"Ctrl+O", GDK_KEY_o, kCtrl},
    {"Ctrl+Shift+O", GDK_KEY_o, kCtrlShift},
    {"Ctrl+S", GDK_KEY_s, kCtrl},
    {"Ctrl+Shift+S", GDK_KEY_s, kCtrlShift},
    {"Ctrl+,", GDK_KEY_comma, kCtrl},
    {"Ctrl+W", GDK_KEY_w, kCtrl},
    {"Ctrl+Shift+E", GDK_KEY_e, kCtrlShift},
    {"Ctrl+B", GDK_KEY_b, kCtrl},
    {"Ctrl+R", GDK_KEY_r, kCtrl},
    {"Ctrl+Alt+I", GDK_KEY_i, kCtrlAlt},
    {"Ctrl+F", GDK_KEY_f, kCtrl},
    {"Ctrl+G", GDK_KEY_g, kCtrl},
    {"Ctrl+Shift+G", GDK_KEY_g, kCtrlShift},
    {"Ctrl+0", GDK_KEY_0, kCtrl},
    {"Ctrl+Plus", GDK_KEY_plus, kCtrlShift},
    {"Ctrl+Minus", GDK_KEY_minus, kCtrl},
    {"Ctrl+Z", GDK_KEY_z, kCtrl},
    {"Ctrl+Shift+Z", GDK_KEY_z, kCtrlShift},
    {"Ctrl+X", GDK_KEY_x, kCtrl},
    {"Ctrl+C", GDK_KEY_c, kCtrl},
    {"Ctrl+V", GDK_KEY_v, kCtrl},
    {"Ctrl+A", GDK_KEY_a, kCtrl},
};

// Presses the key in the window as the keyboard would deliver it, and
// answers whether an accelerator took it.
bool press(GtkWindow* window, const Key& key) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  GdkKeymapKey* listed = nullptr;
  gint count = 0;
  // Finds the physical keys that produce the symbol, since an event carries a hardware code as
  // well as a symbol.
  const bool found = gdk_keymap_get_entries_for_keyval(keymap, key.keyval, &listed, &count);
  // Owns the list from here, so the early return below frees it too.
  const platform::Held<GdkKeymapKey, g_free> entries{listed};
  // A symbol the display's keymap lacks cannot be pressed, and is reported as not taken.
  if (!found || count == 0) return false;
  const GdkKeymapKey& first = entries.get()[0];
  // Freeing the event releases the window reference too.
  const platform::Held<GdkEvent, gdk_event_free> held_event{gdk_event_new(GDK_KEY_PRESS)};
  GdkEvent* const event = held_event.get();
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = key.modifiers;
  event->key.hardware_keycode = static_cast<guint16>(first.keycode);
  event->key.group = static_cast<guint8>(first.group);
  guint keyval = key.keyval;
  // Works out the symbol again with the modifiers applied, as a real key press would carry it: for
  // "Ctrl+Shift+N" the table holds a lower-case n, and Shift makes it an upper-case N.
  gdk_keymap_translate_keyboard_state(keymap, first.keycode, key.modifiers, first.group, &keyval,
                                      nullptr, nullptr, nullptr);
  event->key.keyval = keyval;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  return gtk_window_activate_key(window, &event->key);
}

// One line per key: its name, whether an accelerator took it, then the ids
// it reached.
std::string press_all(GtkWindow* window, std::vector<std::string>& reached) {
  while (gtk_events_pending()) gtk_main_iteration();  // the window is laid out
  std::string out;
  for (const auto& key : kKeys) {
    // Emptied before each press, so the ids printed on a line come from that key alone.
    reached.clear();
    const bool taken = press(window, key);
    out += key.name;
    // A taken key gives a line such as "Ctrl+N taken: new". A free one ends at the colon, because
    // no id follows.
    out += taken ? " taken:" : " free:";
    for (const auto& id : reached) out += " " + id;
    out += "\n";
  }
  return out;
}

// Runs the body in a forked process and returns its text through a pipe. GTK is initialised only
// in the child, so the test process itself never opens the display.
std::string run_in_child(std::string (*body)()) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Without a display this text takes the place of the result, so the comparison fails and shows
    // the reason.
    const std::string out = gtk_init_check(nullptr, nullptr) ? body() : "no display";
    if (write(fds[1], out.data(), out.size()) < 0) _exit(2);
    // Leaves at once, without running the exit handlers and buffered output inherited from the
    // test process.
    _exit(0);
  }
  // The parent's copy of the write end must be closed, or the read loop below would never see the
  // end of the data.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waits only after reading to the end; a child blocked on a full pipe would otherwise never
  // exit.
  waitpid(pid, &status, 0);
  return out;
}

std::string bars() {
  std::vector<std::string> reached;
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  // Both bars record into the same list, which press_all clears for each key.
  auto record = [&reached](const std::string& id) { reached.push_back(id); };
  AboutInfo about;
  about.name = "Tavro";

  // With no web view the edit items have nothing to act on, which is enough here since their keys
  // are expected to stay free.
  GtkWidget* bar = build_menu_bar(menu::build_menu(false, about), window, nullptr, record);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(GTK_WIDGET(window));
  std::string out = "off\n" + press_all(window, reached);

  // Replaced by the developer-mode menu: only the new bar's keys remain.
  gtk_widget_destroy(bar);
  bar = build_menu_bar(menu::build_menu(true, about), window, nullptr, record);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  out += "on\n" + press_all(window, reached);
  gtk_widget_destroy(GTK_WIDGET(window));
  return out;
}

// The text press_all should give for one bar, in the order of kKeys, under the heading that bars()
// adds.
std::string expected(bool developer_mode) {
  std::string out = developer_mode ? "on\n" : "off\n";
  out +=
      "Ctrl+N taken: new\n"
      "Ctrl+Shift+N taken: new_folder\n"
      "Ctrl+O taken: open\n"
      "Ctrl+Shift+O taken: open_folder\n"
      "Ctrl+S taken: save\n"
      "Ctrl+Shift+S taken: save_as\n"
      "Ctrl+, taken: settings\n"
      "Ctrl+W taken: close\n"
      "Ctrl+Shift+E taken: toggle_mode\n"
      "Ctrl+B taken: toggle_sidebar\n";
  // Only these two keys differ between the menus: they are bound in developer mode and stay free
  // without it.
  out += developer_mode ? "Ctrl+R taken: dev_reload\nCtrl+Alt+I taken: dev_devtools\n"
                        : "Ctrl+R free:\nCtrl+Alt+I free:\n";
  out +=
      "Ctrl+F free:\n"
      "Ctrl+G free:\n"
      "Ctrl+Shift+G free:\n"
      "Ctrl+0 free:\n"
      "Ctrl+Plus free:\n"
      "Ctrl+Minus free:\n"
      "Ctrl+Z free:\n"
      "Ctrl+Shift+Z free:\n"
      "Ctrl+X free:\n"
      "Ctrl+C free:\n"
      "Ctrl+V free:\n"
      "Ctrl+A free:\n";
  return out;
}

TEST(MenuBar, BoundKeysReachTheListenerAndShownOnesStayFree) {
  // One child builds both bars in turn, so its text is the normal part followed by the developer
  // part.
  EXPECT_EQ(run_in_child(bars), expected(false) + expected(true));
}

TEST(MenuBar, ParsesAccelerators) {
  struct Case {
    const char* text;
    guint key;
    GdkModifierType modifiers;
  };
  // Covers upper-case letters read as lower-case keys, a punctuation key, plus as the key itself,
  // and a named key without modifiers.
  const Case cases[] = {
      {"CmdOrCtrl+S", GDK_KEY_s, kCtrl},     {"CmdOrCtrl+Shift+N", GDK_KEY_n, kCtrlShift},
      {"CmdOrCtrl+,", GDK_KEY_comma, kCtrl}, {"CmdOrCtrl+Alt+I", GDK_KEY_i, kCtrlAlt},
      {"Ctrl++", GDK_KEY_plus, kCtrl},       {"F5", GDK_KEY_F5, GdkModifierType(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parse_accelerator(c.text);
    // Stops the test here on a failed parse, since the lines below read the value.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->key, c.key);
    EXPECT_EQ(parsed->modifiers, c.modifiers);
  }
  // Each fails differently: no text at all, a modifier with no key after it, an unknown modifier,
  // and an unknown key name.
  for (const char* bad : {"", "CmdOrCtrl+", "Hyper+S", "CmdOrCtrl+NoSuchKey"})
    EXPECT_FALSE(parse_accelerator(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tavro::shell
