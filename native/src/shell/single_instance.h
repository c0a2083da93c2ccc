#pragma once
// The single-instance service: the first copy of the program becomes the
// running one; a later copy hands its working directory and arguments to it
// and ends with status 0 before the display or any web view is started. The
// running copy reads hand-overs on its main loop without blocking it and
// passes each to the second-launch handler on the main thread.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"

namespace tavro::shell {

using SecondInstanceHandler = std::function<void(
    AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;

// What the running copy grants the connections on its socket, so that no
// number of them, idle or slow, takes the files the program needs for its
// own work or keeps its main loop busy.
struct SocketLimits {
  // Connections read at once, each holding one open file. While this many
  // are open the listener is not watched: later ones wait in its queue (and
  // past the queue a second copy's connect waits, then it runs on its own).
  size_t max_connections = 16;
  // Counted from a connection's acceptance: a message not ended by then is
  // closed unconfirmed. A second copy sends all of its message at once, and
  // waits at most as long as this for the answer.
  std::chrono::milliseconds read_deadline{5000};
  // When accepting fails (the process or the system out of files or
  // memory), the listener rests this long before it is tried again.
  std::chrono::milliseconds accept_backoff{1000};
};

// `dir` holds the lock and the socket; empty means the user's runtime
// folder for the application's identifier. When no folder can be had, or
// another copy holds the lock without listening, this copy runs on its own.
std::unique_ptr<Service> single_instance_service(SecondInstanceHandler on_second_instance,
                                                 std::filesystem::path dir = {},
                                                 SocketLimits limits = {});

}  // namespace tavro::shell
