// The real program with one addition for the start-up and hand-over
// benchmarks: when the page's first command arrives, a line is written to
// descriptor 3, and one for every note a page reads ("read-file <path>").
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
  });
}
