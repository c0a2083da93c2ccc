/*
 * Assembles the application on a shell::Builder, builds it and enters its event loop. Services,
 * shared state and handlers go on the builder first, because build consumes it. The context comes
 * from a helper thread and takes the command line's values before it is moved into the build.
 */
#include "app/run_app.h"

#include <pthread.h>

#include <optional>
#include <utility>

#include "app/command_table.h"
#include "app/wiring.h"
#include "descriptor/descriptor.h"
#include "host/events.h"
#include "host/routing.h"
#include "host/setup.h"
#include "menu/actions.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "shell/app.h"
#include "shell/single_instance.h"

namespace tavro::app {
namespace {

constexpr size_t kDescriptorStack = 8u * 1024u * 1024u;

// The descriptor is built on a thread of its own with an 8 MiB stack.
shell::Context build_descriptor() {
  struct Slot {
    std::optional<shell::Context> context;
  } slot;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kDescriptorStack);
  pthread_t thread;
  const int started = pthread_create(
      &thread, &attr,
      [](void* data) -> void* {
        static_cast<Slot*>(data)->context = descriptor::generated_context();
        return nullptr;
      },
      &slot);
  pthread_attr_destroy(&attr);
  if (started != 0) platform::fatal("unable to create thread with 8MiB stack");
  // The join must come before `slot` is read or goes out of scope: the thread writes into this
  // stack frame, and joining makes its write visible here.
  pthread_join(thread, nullptr);
  return std::move(*slot.context);
}

}  // namespace

void run_app(RequestObserver observer) {
  shell::Builder builder;
  builder.add_service(shell::single_instance_service(host::on_second_instance));
  manage_all_shared_state(*builder.registry);
  builder.menu_provider = menu_at_start;
  // An empty std::function tests false, so the default argument installs dispatch_command with no
  // wrapper around it.
  if (observer) {
    builder.invoke_handler = [observer](shell::AppHandle& app, shell::Request& request) {
      observer(request);
      return dispatch_command(app, request);
    };
  } else {
    builder.invoke_handler = dispatch_command;
  }
  builder.menu_handler = menu::on_menu_event;
  builder.window_handler = on_window_event;
  // The command line is read here once; the shell gets what it needs of it
  // in its context, the set-up step the paths.
  const host::CommandLine line = host::parse_command_line(platform::process_arguments());
  // Captures `line` by value, so the step does not depend on this frame's variable.
  builder.setup = [line](shell::AppHandle& app) { host::setup_app(app, line); };

  shell::Context context = build_descriptor();
  context.automation = line.automation;
  context.dialog_script = line.dialog_script;
  auto app = std::move(builder).build(std::move(context));
  if (!app) platform::fatal("error while building Tavro: " + app.error());
  (*app)->run(host::on_run_event);
  // Reaching this line would be undefined behaviour, so run must not return.
  std::unreachable();
}

}  // namespace tavro::app
