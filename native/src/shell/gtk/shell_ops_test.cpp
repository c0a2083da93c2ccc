// The shell's own operations by name: which one runs, with what, and the
// answer the page gets.
#include "shell/gtk/shell_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::shell {
namespace {

// Operations and answers share one list, so a case can tell "ok null" before "close" from the
// reverse order.
struct Run {
  std::vector<std::string> log;  // operations and the answer, in order
};

Run run(const std::string& command, Json args) {
  Run out;
  auto& log = out.log;
  // Designated initializers have to follow the order in which ShellOps declares its members.
  ShellOps ops{
      .listen = [&](const std::string& e,
                    int64_t id) { log.push_back("listen " + e + " " + std::to_string(id)); },
      .unlisten = [&](int64_t id) { log.push_back("unlisten " + std::to_string(id)); },
      .close = [&] { log.push_back("close"); },
      .destroy = [&] { log.push_back("destroy"); },
      .set_title = [&](const std::string& t) { log.push_back("title " + t); },
      .start_dragging = [&] { log.push_back("drag"); },
      .toggle_maximize = [&] { log.push_back("maximize"); },
      .print = [&](const std::string& name) { log.push_back("print " + name); },
      .dialog =
          [&](DialogRequest d, Responder r) {
            // The kind is logged as its number and the path after a space, so a folder request
            // without a path reads "dialog 1 " with the space kept.
            log.push_back("dialog " + std::to_string(static_cast<int>(d.kind)) + " " +
                          d.default_path);
            r.resolve("/chosen.md");
          },
  };
  // The answer's value is logged as JSON: a null result reads "ok null", and a string keeps its
  // quotes, as in ok "/chosen.md".
  Request request{command, std::move(args), "main", Responder([&](Answer a) {
                    log.push_back(a.ok ? "ok " + a.value.dump() : "error " + a.error);
                  })};
  run_shell_op(ops, request);
  return out;
}

// The arguments are JSON text, parsed anew for each case, and the log is the full list expected.
struct Case {
  const char* command;
  const char* args;
  std::vector<std::string> log;
};

// Whole logs are compared, so a case that expects only an error line also proves that no operation
// ran before the refusal. The listen case with id "3" shows this: a string is not accepted for an
// integer, and no "listen" entry may appear.
TEST(ShellOps, RunsTheNamedOperationAndAnswersIt) {
  const Case cases[] = {
      {"shell:listen",
       R"({"event":"tavro://close-requested","id":3})",
       {"listen tavro://close-requested 3", "ok null"}},
      {"shell:unlisten", R"({"event":"menu","id":3})", {"unlisten 3", "ok null"}},
      {"shell:listen", R"({"event":"menu","id":"3"})", {"error invalid args for shell:listen"}},
      {"shell:listen", R"({"id":3})", {"error invalid args for shell:listen"}},
      // Both answer before they act: the page's call is over when the window goes.
      {"shell:window_close", "{}", {"ok null", "close"}},
      {"shell:window_destroy", "{}", {"ok null", "destroy"}},
      {"shell:window_set_title", R"({"title":"a.md — Tavro"})", {"title a.md — Tavro", "ok null"}},
      {"shell:window_set_title",
       R"({"title":null})",
       {"error invalid args for shell:window_set_title"}},
      {"shell:window_start_dragging", "{}", {"drag", "ok null"}},
      {"shell:window_toggle_maximize", "{}", {"maximize", "ok null"}},
      {"shell:window_print", "{}", {"ok null", "print "}},
      {"shell:window_print", R"({"name":"plan"})", {"ok null", "print plan"}},
      {"shell:window_print", R"({"name":3})", {"error invalid args for shell:window_print"}},
      {"shell:dialog_open", R"({"directory":true})", {"dialog 1 ", R"(ok "/chosen.md")"}},
      {"shell:dialog_save",
       R"({"defaultPath":"/n/Untitled.md","filters":[]})",
       {"dialog 2 /n/Untitled.md", R"(ok "/chosen.md")"}},
      {"shell:dialog_open", R"({"directory":"yes"})", {"error invalid args for shell:dialog_open"}},
      {"shell:window_set_fullscreen", "{}", {"error shell:window_set_fullscreen not allowed"}},
      {"shell:", "{}", {"error shell: not allowed"}},
  };
  // The command and its arguments are printed on failure, since several cases share a command.
  for (const Case& c : cases)
    EXPECT_EQ(run(c.command, Json::parse(c.args)).log, c.log) << c.command << " " << c.args;
}

}  // namespace
}  // namespace tavro::shell
