#include "shell/task_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/fatal.h"

namespace tavro::shell {

struct TaskPool::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
};

TaskPool::TaskPool(unsigned threads) : queue_(new Queue) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) {
    try {
      std::thread([q = queue_] {
        for (;;) {
          std::function<void()> task;
          {
            std::unique_lock lock(q->mutex);
            q->ready.wait(lock, [&] { return !q->tasks.empty(); });
            task = std::move(q->tasks.front());
            q->tasks.pop_front();
          }
          task();
        }
      }).detach();
    } catch (const std::system_error&) {
      platform::fatal("unable to start a task thread");
    }
  }
}

// The workers may still be running when the pool object goes away at exit;
// the queue they share is deliberately kept alive.
TaskPool::~TaskPool() = default;

void TaskPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->tasks.push_back(std::move(task));
  }
  queue_->ready.notify_one();
}

}  // namespace tavro::shell
