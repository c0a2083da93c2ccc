#pragma once
// A small fixed pool of worker threads for the commands that run as tasks.
// Workers are detached: the process may end while a task still runs.
#include <functional>

namespace tavro::shell {

class TaskPool {
 public:
  explicit TaskPool(unsigned threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> task);

 private:
  struct Queue;
  Queue* queue_;  // shared with the detached workers; never freed
};

}  // namespace tavro::shell
