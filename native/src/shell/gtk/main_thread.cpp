/*
 * Queues work on the main loop as heap-owned idle callbacks, and builds on that a call that blocks
 * another thread until its work has run.
 */
#include "shell/gtk/main_thread.h"

#include <glib.h>

#include <future>

namespace tavro::shell {

void post_to_main(std::move_only_function<void()> work) {
  using Work = std::move_only_function<void()>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Work(std::move(work)), [](gpointer data) { delete static_cast<Work*>(data); });
}

void MainThread::run(const std::function<void()>& work) const {
  // Waiting on the main thread would block the very loop that has to run the work.
  if (is_current()) {
    work();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  post_to_main([&] {
    work();
    done.set_value();
  });
  finished.wait();
}

}  // namespace tavro::shell
