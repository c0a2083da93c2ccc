// The real program with one addition for the start-up and hand-over
// benchmarks: when the page's first command arrives, a line is written to
// descriptor 3, one for every note a page reads ("read-file <path>"), one
// when a page says it is ready for notes ("window-ready") and one for every
// report of how many notes a window shows ("window-docs <count>").
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "app/run_app.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tavro::platform::set_process_arguments(argc, argv);
  static std::atomic<bool> seen{false};
  tavro::app::run_app([](const tavro::shell::Request& request) {
    auto say = [](const std::string& line) {
      [[maybe_unused]] auto n = ::write(3, line.data(), line.size());
    };
    if (!seen.exchange(true)) say("first-command " + request.command + "\n");
    if (request.command == "read_file" && request.args.contains("path") &&
        request.args["path"].is_string())
      say("read-file " + request.args["path"].get<std::string>() + "\n");
    if (request.command == "window_ready") say("window-ready\n");
    if (request.command == "report_window_docs" && request.args.contains("docs") &&
        request.args["docs"].is_array())
      say("window-docs " + std::to_string(request.args["docs"].size()) + "\n");
  });
}
