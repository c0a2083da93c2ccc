/*
 * Turns a page's dialog call into one JSON answer: the chosen path, or null when nothing was
 * chosen. The arguments are checked first; a run object then shows the chooser through a pair of
 * callbacks that can be swapped for others. An open answers at once, while a save may gain a
 * default extension, ask about replacing a file and return to the chooser. Nothing here blocks, so
 * state lives on the heap between signals: callbacks share the run, and each native dialog has a
 * small record that is freed when it ends.
 */
#include "shell/gtk/dialogs.h"

#include "platform/glib_holders.h"
#include "shell/gtk/main_thread.h"
#include "shell/gtk/signals.h"

#include <cctype>
#include <filesystem>
#include <memory>

namespace tavro::shell {

using platform::adopt;
using platform::GCharPtr;
using platform::GObjectPtr;

namespace {

// Letters, digits, "_" and "-" only: "md" passes, while "*", "tar.gz" and the empty string are
// refused. extension_pattern relies on this, since it copies other characters into the glob
// unescaped.
bool plain_extension(const std::string& ext) {
  if (ext.empty()) return false;
  for (unsigned char c : ext)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// A missing or null "filters" gives an empty list, which is valid. No value means malformed input,
// and one bad entry refuses the whole request instead of being skipped.
std::optional<std::vector<FileFilter>> read_filters(const Json& args) {
  std::vector<FileFilter> out;
  auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array()) return std::nullopt;
  for (const Json& f : *it) {
    if (!f.is_object()) return std::nullopt;
    auto name = f.find("name");
    auto exts = f.find("extensions");
    if (name == f.end() || !name->is_string() || exts == f.end() || !exts->is_array())
      return std::nullopt;
    FileFilter filter{name->get<std::string>(), {}};
    for (const Json& e : *exts) {
      // Only plain extensions, so nothing the page sends can widen a pattern.
      if (!e.is_string() || !plain_extension(e.get<std::string>())) return std::nullopt;
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// Tells an absent argument from a wrong one: a missing key or JSON null gives the fallback, a
// value of another type gives nullopt. Only bool and string are catered for, as every T but bool
// is checked as a string.
template <class T>
std::optional<T> optional_arg(const Json& args, const char* key, T fallback) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) return std::nullopt;
  } else {
    if (!it->is_string()) return std::nullopt;
  }
  return it->template get<T>();
}

// symlink_status does not follow links, so a dangling link counts as an existing name.
bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() !=
             std::filesystem::file_type::not_found &&
         !ec;
}

// --- the native chooser ---------------------------------------------------------

struct ChooserRun {
  GtkFileChooserNative* chooser = nullptr;  // owned: released by finish_chooser
  GtkWindow* parent = nullptr;
  // The handler's id on the parent; 0 when there is no parent or the handler is already gone.
  gulong parent_destroyed = 0;
  DialogUi::Chosen done;
};

// The one way a chooser ends, whether by response or by its parent's destruction. It frees the
// run, so callers must not touch it afterwards.
void finish_chooser(ChooserRun* run, std::optional<std::string> chosen) {
  // Both handlers carry the run as their data, so they are cut off before it is deleted.
  g_signal_handlers_disconnect_by_data(run->chooser, run);
  if (run->parent_destroyed) g_signal_handler_disconnect(run->parent, run->parent_destroyed);
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(run->chooser));
  // Released on a later turn: this may run inside the chooser's own signal.
  post_to_main([chooser = adopt(run->chooser)] {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(chooser.get()));
  });
  // The callback is moved out and the run freed before the call, because the callback may go on to
  // open another dialog.
  DialogUi::Chosen done = std::move(run->done);
  delete run;
  done(std::move(chosen));
}

// Any response but accept, and an accept without a file name, counts as nothing chosen.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (const GCharPtr name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))})
      chosen = name.get();
  }
  finish_chooser(static_cast<ChooserRun*>(data), std::move(chosen));
}

// Closing the window under the chooser counts as cancelling, so the request is still answered.
void on_chooser_parent_destroyed(GtkWidget*, gpointer data) {
  auto* run = static_cast<ChooserRun*>(data);
  run->parent_destroyed = 0;  // disconnected with the window
  finish_chooser(run, std::nullopt);
}

// The chooser takes over each filter as it is added, so nothing is released here.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions)
      gtk_file_filter_add_pattern(filter, extension_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

void native_choose(GtkWindow* parent, const DialogRequest& request, DialogUi::Chosen done) {
  const bool save = request.kind == DialogKind::Save;
  const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.kind == DialogKind::OpenFolder
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = save                                     ? "Save As"
                      : request.kind == DialogKind::OpenFolder ? "Open Folder"
                                                               : "Open File";
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title, parent, action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, request.filters);
  // A real folder, never the chooser's "Recent" view, where a typed path
  // and Return choose nothing.
  gtk_file_chooser_set_current_folder(chooser, start_folder(request).c_str());
  // The chooser's own overwrite question covers the name as typed; a name that gains its extension
  // later is checked in DialogRun::chosen.
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // "/home/a/notes.md" suggests "notes.md". A path ending in a slash has no file name, so no
    // name is suggested.
    const std::filesystem::path suggested(request.default_path);
    if (!suggested.filename().empty())
      gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
  }
  auto* run = new ChooserRun{native, parent, 0, std::move(done)};
  connect_signal(GTK_NATIVE_DIALOG(native), "response", on_chooser_response, run);
  if (parent)
    run->parent_destroyed =
        connect_signal(GTK_WIDGET(parent), "destroy", on_chooser_parent_destroyed, run);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// --- the replace question -------------------------------------------------------

struct QuestionRun {
  // Stays false unless the user accepts, so a question that is merely closed means no.
  bool replace = false;
  DialogUi::Replace done;
};

void native_confirm_replace(GtkWindow* parent, const std::string& path, DialogUi::Replace done) {
  const std::filesystem::path p(path);
  const std::string text = "“" + p.filename().string() + "” already exists. Replace it?";
  // The text goes through "%s" so that a percent sign in a file name is not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", text.c_str());
  const std::string detail =
      "A file of that name is in “" + p.parent_path().string() + "”. Replacing it overwrites it.";
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Pressing Return straight away keeps the existing file.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  auto* run = new QuestionRun{false, std::move(done)};
  // The response only records the choice and destroys the dialog; the destroy handler below
  // delivers the answer and frees the record.
  connect_signal(
      GTK_DIALOG(dialog), "response",
      +[](GtkDialog* d, gint response, gpointer data) {
        static_cast<QuestionRun*>(data)->replace = response == GTK_RESPONSE_ACCEPT;
        gtk_widget_destroy(GTK_WIDGET(d));
      },
      run);
  // However the question ends (answered, or gone with its window), it answers once.
  connect_signal(
      dialog, "destroy",
      +[](GtkWidget*, gpointer data) {
        std::unique_ptr<QuestionRun> question(static_cast<QuestionRun*>(data));
        question->done(question->replace);
      },
      run);
  gtk_widget_show(dialog);
}

}  // namespace

// No value for an operation other than these two or for malformed arguments. Keys it does not know
// are ignored.
std::optional<DialogRequest> read_dialog_request(std::string_view op, const Json& args) {
  if (!args.is_object()) return std::nullopt;
  auto filters = read_filters(args);
  if (!filters) return std::nullopt;
  DialogRequest request;
  request.filters = std::move(*filters);
  if (op == "dialog_open") {
    auto directory = optional_arg<bool>(args, "directory", false);
    auto folder = optional_arg<std::string>(args, "defaultPath", {});
    // This tests for malformed values, not for false: "directory": false holds a value and goes on
    // to choose a file.
    if (!directory || !folder) return std::nullopt;
    request.kind = *directory ? DialogKind::OpenFolder : DialogKind::OpenFile;
    request.default_path = std::move(*folder);
    return request;
  }
  if (op == "dialog_save") {
    auto path = optional_arg<std::string>(args, "defaultPath", {});
    if (!path) return std::nullopt;
    request.kind = DialogKind::Save;
    request.default_path = std::move(*path);
    return request;
  }
  return std::nullopt;
}

// For a save the default path names a file, so "/home/a/docs/notes.md" starts in "/home/a/docs";
// for an open it is taken as the folder itself. A relative, empty or missing folder falls back to
// the home directory.
std::string start_folder(const DialogRequest& request) {
  std::filesystem::path folder(request.default_path);
  if (request.kind == DialogKind::Save) folder = folder.parent_path();
  std::error_code ec;
  if (folder.is_absolute() && std::filesystem::is_directory(folder, ec)) return folder.string();
  return g_get_home_dir();
}

// Each letter becomes a two-case class so the glob matches either case: "mp3" gives "*.[mM][pP]3",
// which also shows "SONG.MP3".
std::string extension_pattern(std::string_view extension) {
  std::string out = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      out += '[';
      out += static_cast<char>(std::tolower(c));
      out += static_cast<char>(std::toupper(c));
      out += ']';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string with_default_extension(const std::string& path,
                                   const std::vector<FileFilter>& filters) {
  if (filters.empty() || filters.front().extensions.empty()) return path;
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  // A leading dot names a hidden file; it is not an extension.
  if (name.empty() || name.find('.', 1) != std::string_view::npos) return path;
  return path + "." + filters.front().extensions.front();
}

DialogUi native_dialog_ui() { return {native_choose, native_confirm_replace}; }

namespace {

// One dialog from request to answer; it may show the chooser more than once.
struct DialogRun : std::enable_shared_from_this<DialogRun> {
  DialogUi ui;
  DialogRequest request;
  std::function<void(Json)> answer;
  // Weak, so that an open dialog does not keep a closed window alive. GLib tracks the reference by
  // its address, so the run must not be copied or moved.
  GWeakRef parent;
  // Separates a dialog that never had a parent, which may still be shown, from one whose window
  // has gone.
  bool had_parent;

  DialogRun(const DialogUi& u, GtkWindow* p, DialogRequest r, std::function<void(Json)> a)
      : ui(u), request(std::move(r)), answer(std::move(a)), had_parent(p != nullptr) {
    g_weak_ref_init(&parent, p);
  }
  ~DialogRun() { g_weak_ref_clear(&parent); }

  // The parent, held while it is used; null when there was none or it is gone.
  GObjectPtr<GtkWindow> parent_window() {
    return adopt(static_cast<GtkWindow*>(g_weak_ref_get(&parent)));
  }

  void show() {
    const auto window = parent_window();
    if (had_parent && !window) {
      answer(nullptr);  // the window is gone: nobody is left to ask
      return;
    }
    // The callback's shared reference keeps the run alive while the chooser is open; nothing else
    // may be holding it.
    ui.choose(window.get(), request,
              [self = shared_from_this()](std::optional<std::string> chosen) {
                self->chosen(std::move(chosen));
              });
  }

  // Saving "/a/notes" with an "md" filter gives "/a/notes.md". If that is free it is the answer;
  // if it exists, the user is asked, since the chooser only knew about "/a/notes".
  void chosen(std::optional<std::string> path) {
    if (!path) return answer(nullptr);
    if (request.kind != DialogKind::Save) return answer(*path);
    const std::string completed = with_default_extension(*path, request.filters);
    // A name that had its extension was already confirmed by the chooser.
    if (completed == *path || !exists(completed)) return answer(completed);
    const auto window = parent_window();
    if (had_parent && !window) return answer(nullptr);
    ui.confirm_replace(window.get(), completed,
                       [self = shared_from_this(), completed](bool replace) {
                         if (replace) return self->answer(completed);
                         // After a refusal the chooser opens again in the same folder with the
                         // refused name filled in, ready to be changed.
                         self->request.default_path = completed;
                         self->show();
                       });
  }
};

}  // namespace

// The shared pointer made here is temporary; after the first show, the references captured by the
// dialog callbacks carry the run. The answer may come before this returns, for instance when the
// user interface calls back at once.
void run_dialog(const DialogUi& ui, GtkWindow* parent, DialogRequest request,
                std::function<void(Json)> answer) {
  std::make_shared<DialogRun>(ui, parent, std::move(request), std::move(answer))->show();
}

}  // namespace tavro::shell
