// Routing paths opened from outside, `window_ready`, `report_window_docs`
// and the second launch, against the recording fake shell.
#include "host/routing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "host/shared_state.h"
#include "shell/command_table.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::host {
namespace {

using tavro::testing::FakeApp;
using tavro::testing::RecordedAnswer;

// Waits until a window made on another thread has been given its zoom, the
// last thing its creation does.
std::vector<shell::WindowConfig> wait_for_creations(FakeApp& app, size_t count) {
  // The wait is bounded at ten seconds. On a timeout the windows made so far are returned, and the
  // caller's own check of their number shows the failure.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto created = app.created();
    // Seeing the window created is not enough: the detached thread holds the app by reference and
    // still sets theme and zoom afterwards. A test that went on sooner could destroy the app while
    // create_window is using it.
    size_t zoomed = 0;
    for (const auto& entry : app.log()) zoomed += entry.starts_with("zoom ");
    if ((created.size() >= count && zoomed >= count) || std::chrono::steady_clock::now() > end)
      return created;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Runs a handler directly, as if the page in `window` had sent the command. The resolved value and
// the error text both come back as JSON, so a caller that expects a rejection passes `ok` to tell
// them apart.
Json call(FakeApp& app, shell::CommandHandler handler, const std::string& window, Json args,
          bool* ok = nullptr) {
  auto answer = std::make_shared<RecordedAnswer>();
  shell::Request request{"cmd", std::move(args), window,
                         tavro::testing::recording_responder(answer)};
  handler(app, request);
  // Checked as soon as the handler returns, so a handler tested this way must answer exactly once
  // and before returning.
  EXPECT_EQ(answer->count, 1);
  if (ok) *ok = answer->answer.ok;
  return answer->answer.ok ? answer->answer.value : Json(answer->answer.error);
}

// The state a routing case starts from. Windows, reports and readiness are set independently, so a
// case can hold combinations such as a report from a window that no longer exists.
struct World {
  std::vector<std::string> windows;            // existing windows
  std::map<std::string, WindowDocs> reported;  // window_docs
  std::set<std::string> ready;                 // ready_windows
  std::optional<std::string> focused;
  bool app_ready;
};

// The defaults fit most routing cases: no window has the focus and the application is ready.
World world(std::vector<std::string> windows, std::map<std::string, WindowDocs> reported,
            std::set<std::string> ready, std::optional<std::string> focused = std::nullopt,
            bool app_ready = true) {
  return {std::move(windows), std::move(reported), std::move(ready), std::move(focused), app_ready};
}

void enter(FakeApp& app, const World& world) {
  // Must come first, because the lookups below need the parts to be registered. The values are
  // then written without locks, as no window thread has been started yet.
  manage_shared_state(app.registry());
  for (const auto& label : world.windows) app.add_window(label);
  auto& open = app.registry().get<OpenState>();
  open.window_docs.value = world.reported;
  open.ready_windows.value = world.ready;
  app.set_focused(world.focused);
  app.registry().get<Lifecycle>().app_ready.store(world.app_ready);
}

// What became of one routed path: "focus+send L", "send L", "new ?open=…" or
// "wait".
std::string outcome(FakeApp& app, const std::string& path) {
  // The checks run from the queue to the events to new windows. Creations come last because
  // waiting for one takes the full ten seconds when none is coming.
  const auto log = app.log();
  const auto events = app.events();
  const auto& pending = app.registry().get<OpenState>().pending_paths.value;
  // A path that waits must be alone in the queue and must have touched no window, hence the empty
  // log.
  if (!pending.empty()) {
    EXPECT_EQ(pending, std::vector<std::string>{path});
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    return "wait";
  }
  if (!events.empty()) {
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "open-paths");
    EXPECT_EQ(events[0].payload, Json::array({path}));
    const std::string& label = events[0].label;
    // The log is compared whole, so it also proves that the focus came before the send. That pair
    // marks a window found by choose_window; a send alone marks the fallback to the focused
    // window.
    if (log == std::vector<std::string>{"focus " + label, "emit " + label + " open-paths"})
      return "focus+send " + label;
    if (log == std::vector<std::string>{"emit " + label + " open-paths"}) return "send " + label;
    return "unexpected " + ::testing::PrintToString(log);
  }
  const auto created = wait_for_creations(app, 1);
  // "index.html" is ten characters long, so substr(10) leaves the query: "index.html?open=%2Fa.md"
  // becomes "?open=%2Fa.md".
  if (created.size() == 1 && created[0].page.starts_with("index.html"))
    return "new " + created[0].page.substr(10);
  return "nothing " + ::testing::PrintToString(log);
}

TEST(Routing, ChoosesTheWindowByTheRules) {
  struct Case {
    const char* name;
    World world;
    std::string path;
    std::string expected;
  };
  // No folder and one unrelated document: for the paths used below, such a window matches none of
  // the three passes.
  const WindowDocs busy{std::nullopt, {"/elsewhere/x.md"}};
  // The last case shows the steps together. "win-9" has the document open and is chosen, but no
  // such window exists. "win-2" holds the folder, yet the search is not repeated, so the path goes
  // to the focused "win-1" without a focus call.
  const Case cases[] = {
      {"an open document beats a folder that holds it",
       world({"win-1", "win-2"}, {{"win-1", {"/n", {}}}, {"win-2", {std::nullopt, {"/n/a.md"}}}},
             {"win-1", "win-2"}),
       "/n/a.md", "focus+send win-2"},
      {"a path equal to the folder",
       world({"win-1", "win-2"}, {{"win-1", busy}, {"win-2", {"/n", {}}}}, {"win-1", "win-2"}),
       "/n", "focus+send win-2"},
      {"repeated separators and . components do not count",
       world({"win-1"}, {{"win-1", {"/n/", {}}}}, {"win-1"}), "/n//./sub/b.md", "focus+send win-1"},
      {"/nx is not inside /n", world({"win-1"}, {{"win-1", {"/n", {}}}}, {"win-1"}), "/nx/b.md",
       "new ?open=%2Fnx%2Fb.md"},
      {"documents compare as exact text",
       world({"win-1"}, {{"win-1", {std::nullopt, {"/n/a.md"}}}}, {"win-1"}), "/n/./a.md",
       "new ?open=%2Fn%2F.%2Fa.md"},
      {"a backslash is a name character", world({"win-1"}, {{"win-1", {"/n", {}}}}, {"win-1"}),
       "\\n\\b.md", "new ?open=%5Cn%5Cb.md"},
      {"an empty ready window",
       world({"win-1", "win-2"}, {{"win-1", busy}, {"win-2", {}}}, {"win-1", "win-2"}, "win-1"),
       "/a.md", "focus+send win-2"},
      {"an empty window whose page is not ready is not taken",
       world({"win-1", "win-2"}, {{"win-1", busy}, {"win-2", {}}}, {"win-1"}), "/a.md", "wait"},
      {"a ready window that has not reported is never empty", world({"win-1"}, {}, {"win-1"}),
       "/a.md", "new ?open=%2Fa.md"},
      {"a ready window that has not reported still takes paths when focused",
       world({"win-1"}, {}, {"win-1"}, "win-1"), "/a.md", "send win-1"},
      {"the focused ready window keeps its focus as it is",
       world({"win-1", "win-2"}, {{"win-1", busy}, {"win-2", busy}}, {"win-1", "win-2"}, "win-2"),
       "/a.md", "send win-2"},
      {"a focused window that is not ready does not take it",
       world({"win-1", "win-2"}, {{"win-1", busy}}, {"win-1"}, "win-2"), "/a.md", "wait"},
      {"every window busy and the app ready: a new window",
       world({"win-1"}, {{"win-1", busy}}, {"win-1"}), "/home/u/My Notes/día 1.md",
       "new ?open=%2Fhome%2Fu%2FMy%20Notes%2Fd%C3%ADa%201.md"},
      {"no window at all and the app ready: a new window", world({}, {}, {}), "/a.md",
       "new ?open=%2Fa.md"},
      {"before the app is ready every path waits", world({"main"}, {}, {}, std::nullopt, false),
       "/a.md", "wait"},
      {"a chosen window destroyed meanwhile: no other candidate, the focused one",
       world({"win-1", "win-2"},
             {{"win-9", {std::nullopt, {"/n/a.md"}}}, {"win-2", {"/n", {}}}, {"win-1", busy}},
             {"win-1", "win-2"}, "win-1"),
       "/n/a.md", "send win-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app for each case, so no log, queue or window carries over from the one before.
    FakeApp app;
    enter(app, c.world);
    route_open_path(app, c.path);
    EXPECT_EQ(outcome(app, c.path), c.expected);
  }
}

// A '%' in a name must become "%25", or the page's decoding would take it for the start of an
// escape. Characters outside ASCII are encoded byte by byte: "í" is two bytes and gives "%C3%AD".
TEST(Routing, OpenQueryEncodesEveryByteButTheUnreservedOnes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/u/My Notes/día 1.md", "?open=%2Fhome%2Fu%2FMy%20Notes%2Fd%C3%ADa%201.md"},
      {"100% done.md", "?open=100%25%20done.md"},
      {"a+b.md", "?open=a%2Bb.md"},
      {"AZaz09-._~", "?open=AZaz09-._~"},
      {"?&=#\xEF\xBF\xBD", "?open=%3F%26%3D%23%EF%BF%BD"},
  };
  for (const auto& [path, query] : cases) EXPECT_EQ(open_query(path), query) << path;
}

// app_ready starts false and nothing here sets it, so the routed paths queue up. "/b.md" is sent
// twice to show that the queue keeps both arrival order and duplicates.
TEST(Routing, WindowReadyHandsOverTheQueueOnce) {
  FakeApp app;
  manage_shared_state(app.registry());
  app.add_window("main");
  route_open_path(app, "/b.md");
  route_open_path(app, "/a.md");
  route_open_path(app, "/b.md");
  EXPECT_EQ(call(app, window_ready_command, "main", Json::object()),
            Json::array({"/b.md", "/a.md", "/b.md"}));
  EXPECT_TRUE(app.registry().get<OpenState>().ready_windows.value.contains("main"));
  // The first call took everything, and the second still gets an array, not null.
  EXPECT_EQ(call(app, window_ready_command, "main", Json::object()), Json::array());
  // Ready now, but not reported and not focused: while the app is not ready
  // the next path waits again for whichever window asks.
  route_open_path(app, "/c.md");
  // The handler goes by the label in the request: "win-1" was never added to the fake app, yet it
  // receives the queue.
  EXPECT_EQ(call(app, window_ready_command, "win-1", Json::object()), Json::array({"/c.md"}));
}

TEST(Routing, ReportWindowDocsKeepsTheLastReportAsSent) {
  FakeApp app;
  manage_shared_state(app.registry());
  // A reference to the live map, so the checks after each call see that call's effect.
  auto& reported = app.registry().get<OpenState>().window_docs.value;
  EXPECT_TRUE(call(app, report_window_docs_command, "win-1",
                   {{"root", "/n"}, {"docs", {"/n/b.md", "/n/a.md"}}})
                  .is_null());
  EXPECT_EQ(reported.at("win-1").root, "/n");
  EXPECT_EQ(reported.at("win-1").docs, (std::vector<std::string>{"/n/b.md", "/n/a.md"}));
  // Leaving out `root` is allowed and means no folder; the "/n" from the first report must not
  // survive.
  EXPECT_TRUE(call(app, report_window_docs_command, "win-1", {{"docs", Json::array()}}).is_null());
  EXPECT_EQ(reported.at("win-1").root, std::nullopt);
  EXPECT_TRUE(reported.at("win-1").docs.empty());

  // Starts as true, so the later check proves that the handler really rejected the call.
  bool ok = true;
  const Json error =
      call(app, report_window_docs_command, "win-1", {{"root", 3}, {"docs", Json::array()}}, &ok);
  EXPECT_FALSE(ok);
  // The error names the command "cmd" because call() puts that name in its requests.
  EXPECT_TRUE(error.get<std::string>().starts_with("invalid args `root` for command `cmd`"));
  EXPECT_TRUE(reported.at("win-1").docs.empty());
}

TEST(SecondInstance, RoutesItsPathsOrBringsAWindowToTheFront) {
  tavro::testing::TempDir dir;
  // The files have to exist, since missing paths are skipped. Each temporary stream closes at the
  // end of its statement, so the file is in place before it is looked up.
  std::ofstream(dir / "rel.md") << "r";
  std::ofstream(dir / "abs.md") << "a";
  const std::string d = dir.path().string();
  {
    SCOPED_TRACE("paths, resolved against the second copy's folder, in order");
    FakeApp app;
    manage_shared_state(app.registry());
    app.add_window("main");
    // The program name, "-x", "-" and the missing file yield no path. "rel.md" is joined to the
    // given folder and the absolute path stays as it is; with no page ready, both wait in that
    // order.
    on_second_instance(app, {"tavro", "-x", "rel.md", "missing.md", d + "/abs.md", "-"}, d);
    EXPECT_EQ(app.registry().get<OpenState>().pending_paths.value,
              (std::vector<std::string>{d + "/rel.md", d + "/abs.md"}));
    EXPECT_TRUE(app.log().empty());
  }
  {
    SCOPED_TRACE("no usable path: the first window is brought to the front");
    FakeApp app;
    manage_shared_state(app.registry());
    app.add_window("main");
    app.add_window("win-1");
    on_second_instance(app, {"tavro", "--flag", "missing.md"}, d);
    // Comparing the whole log shows that the window was focused and that nothing was sent to it.
    EXPECT_EQ(app.log(), std::vector<std::string>{"focus main"});
  }
  {
    SCOPED_TRACE("no usable path and no window: a new one on the welcome screen");
    FakeApp app;
    manage_shared_state(app.registry());
    // app_ready is still false here and a window opens all the same: the branch without paths does
    // not look at readiness.
    on_second_instance(app, {"tavro"}, d);
    const auto created = wait_for_creations(app, 1);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].page, "index.html");
  }
}

// ".." is compared like a name and not resolved, so "/n/../m" counts as inside "/n". A backslash
// does not separate, so "/n\a" has the single name "n\a" after the root and lies outside.
TEST(PathInFolder, ComparesWholeComponents) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"/n", "/n", true},      {"/n/a", "/n", true},     {"/n/a", "/n/", true},
      {"//n///a", "/n", true}, {"/n/./a", "/n/.", true}, {"/nx/a", "/n", false},
      {"/n", "/n/a", false},   {"n/a", "/n", false},     {"/N/a", "/n", false},
      {"/n/../m", "/n", true}, {"/a", "/", true},        {"/n\\a", "/n", false},
  };
  for (const auto& [path, folder, inside] : cases)
    EXPECT_EQ(path_in_folder(path, folder), inside) << path << " in " << folder;
}

}  // namespace
}  // namespace tavro::host
