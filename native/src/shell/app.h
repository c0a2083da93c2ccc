#pragma once
// Assembling and running the application: the builder collects services,
// shared state to manage and handlers; build() creates the event loop and the
// application; run() hands the calling (main) thread to the event loop.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace tavro::shell {

// A service of the shell, initialised in the order it was added, after the
// menu provider has run and before the display is opened or any window
// exists.
class Service {
 public:
  virtual ~Service() = default;
  virtual std::expected<void, std::string> init(AppHandle& app) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  // Runs the event loop; the process ends with the loop's exit status.
  [[noreturn]] virtual void run(RunEventHandler on_run_event) = 0;
};

struct Builder {
  std::vector<std::unique_ptr<Service>> services;
  MenuProvider menu_provider;
  std::shared_ptr<Registry> registry = std::make_shared<Registry>();
  InvokeHandler invoke_handler;
  MenuEventHandler menu_handler;
  WindowEventHandler window_handler;
  SetupStep setup;

  Builder& add_service(std::unique_ptr<Service> service) {
    services.push_back(std::move(service));
    return *this;
  }
  template <class T>
  Builder& manage(std::shared_ptr<T> state) {
    registry->manage(std::move(state));
    return *this;
  }

  // Creates the event loop, runs the menu provider and initialises the
  // services. Implemented by the platform's shell.
  std::expected<std::unique_ptr<Application>, std::string> build(Context context);
};

}  // namespace tavro::shell
