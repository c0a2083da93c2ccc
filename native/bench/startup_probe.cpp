// The real program with one addition for the start-up benchmark: when the
// page's first command arrives, a line is written to descriptor 3.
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
    if (seen.exchange(true)) return;
    const std::string line = "first-command " + request.command + "\n";
    [[maybe_unused]] auto n = ::write(3, line.data(), line.size());
  });
}
