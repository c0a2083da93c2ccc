// The file dialogs: reading the page's request, the Markdown filter, the
// extension a typed name gains, the replace question, the scripted answers,
// and the real GTK chooser driven in a child process.
#include "shell/gtk/dialogs.h"
#include "platform/glib_holders.h"
#include "shell/gtk/scripted_dialogs.h"
#include "support/child.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace tavro::shell {
namespace {

using testing::ChildResult;
using testing::in_child;
using testing::say;
using testing::TempDir;

// The order matters to the save tests: "md" stands first, so it is the extension a bare name
// gains, as in "notes" becoming "notes.md".
const std::vector<FileFilter> kMarkdown = {{"Markdown", {"md", "markdown", "mdown", "txt"}}};

// The rows show which shapes are accepted: a missing or null defaultPath reads as an empty string,
// and missing or null filters as no filters, while a value of the wrong type makes the whole
// request none.
TEST(Dialogs, ReadsThePagesRequest) {
  struct Case {
    const char* op;
    const char* args;
    bool ok;
    DialogKind kind;
    std::string default_path;
    std::size_t filters;
  };
  const Case cases[] = {
      {"dialog_open",
       R"({"directory":false,"filters":[{"name":"Markdown","extensions":["md","txt"]}]})", true,
       DialogKind::OpenFile, "", 1},
      {"dialog_open", R"({"directory":true,"filters":[]})", true, DialogKind::OpenFolder, "", 0},
      {"dialog_open", "{}", true, DialogKind::OpenFile, "", 0},
      {"dialog_open", R"({"directory":true,"defaultPath":"/n"})", true, DialogKind::OpenFolder,
       "/n", 0},
      {"dialog_open", R"({"defaultPath":null})", true, DialogKind::OpenFile, "", 0},
      {"dialog_open", R"({"defaultPath":3})", false, {}, "", 0},
      {"dialog_save", R"({"defaultPath":"/n/Untitled.md","filters":null})", true, DialogKind::Save,
       "/n/Untitled.md", 0},
      {"dialog_save", R"({"defaultPath":null})", true, DialogKind::Save, "", 0},
      {"dialog_open", R"({"directory":1})", false, {}, "", 0},
      {"dialog_save", R"({"defaultPath":["a"]})", false, {}, "", 0},
      {"dialog_open", R"({"filters":{"name":"x"}})", false, {}, "", 0},
      {"dialog_open", R"({"filters":[{"name":"x"}]})", false, {}, "", 0},
      // Extensions are plain names: no pattern characters, no separators.
      {"dialog_open", R"({"filters":[{"name":"x","extensions":["*"]}]})", false, {}, "", 0},
      {"dialog_open", R"({"filters":[{"name":"x","extensions":["md]"]}]})", false, {}, "", 0},
      {"dialog_open", R"({"filters":[{"name":"x","extensions":[""]}]})", false, {}, "", 0},
      {"dialog_open", R"({"filters":[{"name":"x","extensions":[7]}]})", false, {}, "", 0},
      {"dialog_other", "{}", false, {}, "", 0},
  };
  for (const Case& c : cases) {
    auto r = read_dialog_request(c.op, Json::parse(c.args));
    ASSERT_EQ(r.has_value(), c.ok) << c.op << " " << c.args;
    // A refused request holds no value to compare, so the kind, path and filter count in those
    // rows are fillers.
    if (!r) continue;
    EXPECT_EQ(r->kind, c.kind) << c.args;
    EXPECT_EQ(r->default_path, c.default_path) << c.args;
    EXPECT_EQ(r->filters.size(), c.filters) << c.args;
  }
}

TEST(Dialogs, AChooserStartsInTheFolderGivenElseTheHomeFolder) {
  TempDir dir;
  // A real file is needed here, so that the row for "note.md" proves that an existing path still
  // falls back to the home folder when it is not a folder.
  std::ofstream(dir / "note.md") << "x";
  const std::string folder = dir.path().string();
  const std::string home = g_get_home_dir();
  // A save drops the last path component first: "plan.md" in the temporary folder starts in that
  // folder, while "Untitled.md" has no parent to use and ends in the home folder.
  const struct {
    DialogKind kind;
    std::string path;
    std::string start;
  } cases[] = {
      {DialogKind::OpenFolder, folder, folder},
      {DialogKind::OpenFile, folder, folder},
      {DialogKind::Save, folder + "/plan.md", folder},
      {DialogKind::OpenFile, "", home},
      {DialogKind::OpenFolder, folder + "/missing", home},
      {DialogKind::OpenFile, folder + "/note.md", home},  // a file, not a folder
      {DialogKind::OpenFolder, "relative/folder", home},
      {DialogKind::Save, "Untitled.md", home},
      {DialogKind::Save, folder + "/missing/plan.md", home},
  };
  for (const auto& c : cases) EXPECT_EQ(start_folder({c.kind, {}, c.path}), c.start) << c.path;
}

TEST(Dialogs, TheMarkdownFilterMatchesItsExtensionsInAnyCase) {
  EXPECT_EQ(extension_pattern("md"), "*.[mM][dD]");
  // A new filter starts with a floating reference; sinking it gives a full reference for the
  // holder to own, since no chooser takes this filter over.
  const auto filter = platform::adopt(GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new())));
  for (const auto& ext : kMarkdown.front().extensions)
    gtk_file_filter_add_pattern(filter.get(), extension_pattern(ext).c_str());
  // The pattern needs a literal dot and must match up to the end of the name, so "md" and "amd"
  // fail for want of the dot, and "a.md.bak" fails because text follows the extension.
  const std::pair<const char*, bool> names[] = {
      {"a.md", true},    {"README.MD", true}, {"notes.Markdown", true},
      {"x.mdown", true}, {"list.TXT", true},  {"a.mdx", false},
      {"md", false},     {"a.md.bak", false}, {"picture.png", false},
      {"amd", false},
  };
  for (const auto& [name, shown] : names) {
    GtkFileFilterInfo info{};
    // The flag tells GTK which fields of the info are filled in; glob patterns are matched against
    // the display name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    EXPECT_EQ(gtk_file_filter_filter(filter.get(), &info) == TRUE, shown) << name;
  }
}

TEST(Dialogs, ATypedNameWithoutExtensionGainsTheFiltersFirst) {
  // Only the last path component counts: the dot in "v1.2" does not give "notes" an extension, and
  // the leading dot of ".hidden" starts a name, so both gain ".md". "archive.tar.gz" already has
  // an extension and stays as it is, though no filter lists it.
  const std::pair<const char*, const char*> cases[] = {
      {"/n/notes", "/n/notes.md"},
      {"/n/notes.md", "/n/notes.md"},
      {"/n/notes.txt", "/n/notes.txt"},
      {"/n/v1.2/notes", "/n/v1.2/notes.md"},
      {"/n/.hidden", "/n/.hidden.md"},
      {"/n/archive.tar.gz", "/n/archive.tar.gz"},
      {"notes", "notes.md"},
  };
  for (const auto& [typed, saved] : cases)
    EXPECT_EQ(with_default_extension(typed, kMarkdown), saved);
  // Without a filter there is no extension to add, so the typed name stays bare.
  EXPECT_EQ(with_default_extension("/n/notes", {}), "/n/notes");
}

// A chooser and a question that answer from lists and record what they were asked.
struct FakeUi {
  // Both answer lists are used up from the front, one entry for each dialog shown. A case must
  // supply enough of them, because front() on an empty vector is undefined.
  std::vector<std::optional<std::string>> choices;
  std::vector<bool> replies;
  std::vector<std::string> asked;
  // The returned callbacks capture this, so the FakeUi must outlive the DialogUi and the whole
  // dialog run. They answer at once, inside the call, without a main loop.
  DialogUi ui() {
    return {[this](GtkWindow*, const DialogRequest& r, DialogUi::Chosen done) {
              asked.push_back("choose " + r.default_path);
              auto c = choices.front();
              // The entry is removed before done runs, because done can lead to the replace
              // question and from there to another chooser before it returns; that chooser must
              // find the next entry in front.
              choices.erase(choices.begin());
              done(c);
            },
            [this](GtkWindow*, const std::string& path, DialogUi::Replace done) {
              asked.push_back("replace " + path);
              bool reply = replies.front();
              replies.erase(replies.begin());
              done(reply);
            }};
  }
};

// Runs whole dialogs against the fake and compares both the answer and the exact sequence of
// questions, so a missing question fails as surely as a surplus one.
TEST(Dialogs, ASaveNeverReplacesAFileUnasked) {
  TempDir dir;
  std::ofstream(dir / "taken.md") << "keep";
  const std::string folder = dir.path().string();
  struct Case {
    DialogKind kind;
    std::vector<std::optional<std::string>> choices;
    std::vector<bool> replies;
    Json answer;
    std::vector<std::string> asked;
  };
  // Typed without its extension, so completing it gives "taken.md", the file that exists.
  const std::string taken = folder + "/taken";
  // A declined replacement runs like this: the chooser opens with "s.md" and returns "taken",
  // which becomes "taken.md"; that exists, so the question is asked; the reply false opens the
  // chooser again with "taken.md" as its path, and "other.md" is then the answer. Choosing
  // "taken.md" in full asks nothing here, since the name gained no extension.
  const Case cases[] = {
      {DialogKind::OpenFile, {std::nullopt}, {}, nullptr, {"choose "}},
      {DialogKind::OpenFile, {folder + "/a"}, {}, folder + "/a", {"choose "}},
      {DialogKind::Save, {std::nullopt}, {}, nullptr, {"choose s.md"}},
      {DialogKind::Save, {folder + "/fresh"}, {}, folder + "/fresh.md", {"choose s.md"}},
      {DialogKind::Save, {taken + ".md"}, {}, taken + ".md", {"choose s.md"}},
      {DialogKind::Save,
       {taken},
       {true},
       taken + ".md",
       {"choose s.md", "replace " + taken + ".md"}},
      {DialogKind::Save,
       {taken, folder + "/other.md"},
       {false},
       folder + "/other.md",
       {"choose s.md", "replace " + taken + ".md", "choose " + taken + ".md"}},
      {DialogKind::Save,
       {taken, std::nullopt},
       {false},
       nullptr,
       {"choose s.md", "replace " + taken + ".md", "choose " + taken + ".md"}},
  };
  for (const Case& c : cases) {
    FakeUi fake{c.choices, c.replies, {}};
    // Answers are collected in a list, so that a second call of the callback shows up as an extra
    // element instead of overwriting the first.
    std::vector<Json> answers;
    DialogRequest request{c.kind, kMarkdown, c.kind == DialogKind::Save ? "s.md" : ""};
    run_dialog(fake.ui(), nullptr, request, [&](Json a) { answers.push_back(std::move(a)); });
    EXPECT_EQ(answers, std::vector<Json>{c.answer}) << c.asked.size();
    EXPECT_EQ(fake.asked, c.asked);
  }
}

// Uses the same save, decline and cancel sequence as the fake, but with answers read from a script
// file and requests checked through the log beside it.
TEST(Dialogs, ScriptedAnswersComeFromTheFileInOrderAndAreLogged) {
  TempDir dir;
  const std::string script = (dir / "dialogs").string();
  std::ofstream(dir / "taken.md") << "keep";
  const std::string taken = (dir / "taken").string();
  // One JSON value stands on each line, used in order: the path for the first chooser, false for
  // the replace question, and null to cancel the second chooser. Dumping the path through Json
  // gives it quotes and escapes.
  std::ofstream(script) << Json(taken).dump() << "\nfalse\nnull\n";
  const DialogUi ui = scripted_dialog_ui(script);
  std::vector<Json> answers;
  run_dialog(ui, nullptr, {DialogKind::Save, kMarkdown, "Untitled.md"},
             [&](Json a) { answers.push_back(std::move(a)); });
  // The scripted dialogs must answer from the main loop, as real ones do, and not inside
  // run_dialog.
  EXPECT_TRUE(answers.empty()) << "answered before the loop turned";
  // Each turn is non-blocking and their number is bounded, so a missing answer fails the
  // comparison below instead of hanging the test.
  for (int i = 0; i < 100 && answers.empty(); ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(answers, std::vector<Json>{nullptr});

  std::ifstream log(script + ".log");
  std::vector<Json> asked;
  for (std::string line; std::getline(log, line);) asked.push_back(Json::parse(line));
  const Json filters =
      Json::parse(R"([{"name":"Markdown","extensions":["md","markdown","mdown","txt"]}])");
  // The second save request carries the completed name as its defaultPath, which shows that
  // declining keeps what the user typed.
  EXPECT_EQ(asked, (std::vector<Json>{
                       {{"dialog", "save"}, {"filters", filters}, {"defaultPath", "Untitled.md"}},
                       {{"dialog", "replace"}, {"path", taken + ".md"}},
                       {{"dialog", "save"}, {"filters", filters}, {"defaultPath", taken + ".md"}},
                   }));
}

// --- the real chooser, in a child process with its own display connection --

template <class Pred>
bool wait_until(Pred pred) {
  // The limit of 15 seconds is checked only after the condition has failed, so a condition that
  // already holds succeeds without turning the loop.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // GTK makes progress only while its main context runs, and this thread is the one that runs
    // it; pending events are drained before the condition is tested again.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Returns the last visible toplevel of the given type, or null. Hidden windows are skipped, so a
// dialog that was dismissed but not yet destroyed is not found. The pointer is borrowed and can
// dangle once the loop runs again.
template <class T>
T* find_toplevel(GType type) {
  T* found = nullptr;
  // The list itself belongs to the caller but the windows in it do not, so only the list is freed.
  const platform::Held<GList, g_list_free> all{gtk_window_list_toplevels()};
  for (GList* l = all.get(); l; l = l->next)
    if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = static_cast<T*>(l->data);
  return found;
}

// Turns the main loop until a window of the type is visible; the result is null when none appears
// within the limit of wait_until.
GtkWidget* wait_for(GType type) {
  GtkWidget* w = nullptr;
  wait_until([&] { return (w = find_toplevel<GtkWidget>(type)) != nullptr; });
  return w;
}

// What a user does in the chooser and the question, given the dialog's folder.
using Act = std::function<void(int fd, GtkWindow* parent, const std::string& folder)>;

// Runs one dialog from start to answer inside the child. What happens is written to fd as lines,
// which the parent process compares as one text, so their order is part of the test.
void chooser_child(int fd, DialogRequest request, const std::string& folder, const Act& act) {
  // With the portal in use, the chooser would be shown by another process and find_toplevel could
  // not see it. Both settings are made before GTK is initialised.
  g_unsetenv("GTK_USE_PORTAL");
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);  // the chooser's own settings stay here
  // The check variant returns false without a display instead of ending the process, so the reason
  // reaches the parent as a line.
  if (!gtk_init_check(nullptr, nullptr)) {
    say(fd, "no display");
    return;
  }
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(parent);
  bool answered = false;
  // The native dialog answers later, from the main loop, so this returns with the chooser still
  // open. The callback captures locals by reference, which is why the function waits for the
  // answer before it returns.
  run_dialog(native_dialog_ui(), GTK_WINDOW(parent), std::move(request), [&](Json a) {
    say(fd, "answer " + a.dump());
    answered = true;
  });
  act(fd, GTK_WINDOW(parent), folder);
  // An act may return before the answer has arrived, so the loop is turned until it does; a dialog
  // that never answers adds a line that no case expects.
  if (!wait_until([&] { return answered; })) say(fd, "no answer");
}

void describe_chooser(int fd, GtkWindow* parent, GtkFileChooser* chooser) {
  say(fd, std::string("transient ") +
              (gtk_window_get_transient_for(GTK_WINDOW(chooser)) == parent ? "yes" : "no") +
              " modal " + (gtk_window_get_modal(GTK_WINDOW(chooser)) ? "yes" : "no"));
  // The chooser keeps its filters; only the list that names them is freed here.
  const platform::Held<GSList, g_slist_free> filters{gtk_file_chooser_list_filters(chooser)};
  for (GSList* f = filters.get(); f; f = f->next)
    say(fd, std::string("filter ") + gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
}

// Answers the next replace question, whoever asks it: the app (transient for
// the window) or the chooser itself, when it completed the typed name to the
// existing note (transient for the chooser; it then runs a loop of its own,
// so the answer comes from a timer, not from the test's code).
struct Question {
  int fd;
  GtkWindow* parent;
  GtkResponseType response;
  // Shared between the timer, which sets it, and accept and the acts, which watch it to know that
  // the press was heeded.
  bool asked = false;
};

// A repeating timer callback: it keeps polling until a message dialog is visible, answers that one
// and then removes itself. It points at a Question on the act's stack, so it must be gone before
// the act returns.
gboolean answer_question(gpointer data) {
  auto* q = static_cast<Question*>(data);
  auto* dialog = find_toplevel<GtkWidget>(GTK_TYPE_MESSAGE_DIALOG);
  if (!dialog) return G_SOURCE_CONTINUE;
  GtkWindow* owner = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  // The owner is either the app window itself or a chooser whose own parent is the app window. It
  // may be null, so that is tested before going one step further up.
  const bool ours =
      owner == q->parent || (owner && gtk_window_get_transient_for(owner) == q->parent);
  say(q->fd, std::string("question transient ") + (ours ? "yes" : "no"));
  // Set before the response is sent, because the response handlers run inside that call and may
  // lead on to code that looks at the flag.
  q->asked = true;
  gtk_dialog_response(GTK_DIALOG(dialog), q->response);
  return G_SOURCE_REMOVE;
}

// Types a name into the save chooser and presses Save. A press while the
// chooser is still reading its folder can go unheeded, so, as a user would,
// it presses again until the chooser goes away.
// Pressing stops once a question has been asked about the press.
void accept(GtkFileChooser* chooser, const bool* asked = nullptr);

void choose(GtkFileChooser* chooser, const std::string& folder, const std::string& name,
            const bool* asked = nullptr) {
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  accept(chooser, asked);
}

// Makes up to 20 presses with half a second between them, about ten seconds in all. A null asked
// means that no question is expected, and then only the chooser's disappearance ends the loop.
void accept(GtkFileChooser* chooser, const bool* asked) {
  // A heeded press can lead to the chooser being destroyed, yet the loop still asks whether it is
  // visible; the extra reference keeps the object valid until then.
  const auto held = platform::retain(chooser);
  for (int i = 0; i < 20 && gtk_widget_get_visible(GTK_WIDGET(chooser)) && !(asked && *asked);
       ++i) {
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The half-second deadline is part of the condition, so this wait ends long before the general
    // limit and the next press can follow.
    wait_until([&] {
      return !gtk_widget_get_visible(GTK_WIDGET(chooser)) || (asked && *asked) ||
             std::chrono::steady_clock::now() > end;
    });
  }
}

// Each case pairs a request with what the user does and the exact lines expected from the child.
TEST(Dialogs, TheRealChooserAnswersTheUsersChoice) {
  TempDir dir;
  std::ofstream(dir / "taken.md") << "keep";
  const std::string folder = dir.path().string();
  const DialogRequest open_file{DialogKind::OpenFile, kMarkdown, ""};
  const DialogRequest save{DialogKind::Save, kMarkdown, folder + "/Untitled.md"};
  struct Case {
    const char* what;
    DialogRequest request;
    Act act;
    std::string lines;
  };
  const Case cases[] = {
      {"open, cancelled", open_file,
       [](int fd, GtkWindow* parent, const std::string&) {
         auto* c = wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG);
         describe_chooser(fd, parent, GTK_FILE_CHOOSER(c));
         gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
       },
       "transient yes modal yes\nfilter Markdown\nanswer null\n"},
      {"open a folder, starting in the folder given",
       DialogRequest{DialogKind::OpenFolder, {}, folder},
       [](int fd, GtkWindow*, const std::string& f) {
         auto* c = wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG);
         // The chooser may take up its folder only after it is shown, so the folder is polled; the
         // getter returns null while there is none, and each returned string is freed by its
         // holder.
         say(fd, wait_until([&] {
               const platform::GCharPtr current{
                   gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(c))};
               return current && f == current.get();
             })
                     ? "in the folder"
                     : "elsewhere");
         gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
       },
       "in the folder\nanswer null\n"},
      {"open, window closed meanwhile", open_file,
       [](int, GtkWindow* parent, const std::string&) {
         // The chooser must be on screen before the parent goes, or the case would not test
         // closing a window with an open dialog.
         wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG);
         gtk_widget_destroy(GTK_WIDGET(parent));
       },
       "answer null\n"},
      {"save with the suggested folder and name", save,
       [](int fd, GtkWindow* parent, const std::string& f) {
         auto* c = wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG);
         describe_chooser(fd, parent, GTK_FILE_CHOOSER(c));
         const std::string suggested = f + "/Untitled.md";
         // The full file name is available only once both folder and name are in place, so it is
         // polled before Save is pressed.
         say(fd, wait_until([&] {
               const platform::GCharPtr name{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(c))};
               return name && suggested == name.get();
             })
                     ? "suggested"
                     : "not suggested");
         accept(GTK_FILE_CHOOSER(c));
       },
       "transient yes modal yes\nfilter Markdown\nsuggested\nanswer \"" + folder +
           "/Untitled.md\"\n"},
      {"save a typed name onto an existing note, replaced", save,
       [](int fd, GtkWindow* parent, const std::string& f) {
         Question q{fd, parent, GTK_RESPONSE_ACCEPT};
         // Started before the press, because a question asked by the chooser itself blocks inside
         // it, and only a source in the main loop can then answer.
         const guint timer = g_timeout_add(50, answer_question, &q);
         choose(GTK_FILE_CHOOSER(wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG)), f, "taken", &q.asked);
         // An answered question has already removed its timer, and removing it twice would be an
         // error; an unanswered one must be stopped here, before q goes out of scope.
         if (!wait_until([&] { return q.asked; })) g_source_remove(timer);
       },
       "question transient yes\nanswer \"" + folder + "/taken.md\"\n"},
      {"save a typed name onto an existing note, declined", save,
       [](int fd, GtkWindow* parent, const std::string& f) {
         Question q{fd, parent, GTK_RESPONSE_CANCEL};
         const guint timer = g_timeout_add(50, answer_question, &q);
         choose(GTK_FILE_CHOOSER(wait_for(GTK_TYPE_FILE_CHOOSER_DIALOG)), f, "taken", &q.asked);
         if (!wait_until([&] { return q.asked; })) g_source_remove(timer);
         // The chooser comes back with the completed name.
         GtkWidget* again = nullptr;
         // Visibility alone would also match the first chooser, so the wait also demands the
         // completed name, which the first one did not start with.
         wait_until([&] {
           again = find_toplevel<GtkWidget>(GTK_TYPE_FILE_CHOOSER_DIALOG);
           if (!again) return false;
           const platform::GCharPtr name{
               gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(again))};
           return name && std::string(name.get()) == "taken.md";
         });
         say(fd, again ? "chooser again" : "no chooser");
         if (again) gtk_dialog_response(GTK_DIALOG(again), GTK_RESPONSE_CANCEL);
       },
       "question transient yes\nchooser again\nanswer null\n"},
  };
  for (const Case& c : cases) {
    // Each case gets its own child, so windows, environment changes and a possible crash cannot
    // affect the next case.
    const ChildResult r = in_child([&](int fd) { chooser_child(fd, c.request, folder, c.act); });
    EXPECT_EQ(r.lines, c.lines) << c.what;
    // Checked apart from the lines, so a child that wrote the right text and then ended badly
    // still fails.
    EXPECT_EQ(r.status, 0) << c.what;
  }
  // Choosing a path, even with replacement agreed, must not touch the file; writing is left to
  // whoever receives the answer.
  std::ifstream kept(dir / "taken.md");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

}  // namespace
}  // namespace tavro::shell
