#pragma once
// An unbounded queue between threads that can be closed. Senders never
// block; a receiver waits for the next value and learns when the queue is
// closed and empty, which is how a consumer thread knows to end.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tavro::platform {

template <class T>
class Channel {
 public:
  using Clock = std::chrono::steady_clock;

  // Queues the value; dropped once the channel is closed.
  void send(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
  }

  // After this, senders are ignored; values already queued are still taken.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

  // The next value, waiting without limit; none once closed and empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
    return take(lock);
  }

  // The next value if one comes before the deadline (a value already queued
  // is taken whatever the time); none on time-out or once closed and empty.
  std::optional<T> receive_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ready_.wait_until(lock, deadline, [&] { return !queue_.empty() || closed_; });
    return take(lock);
  }

  // Every value queued right now, without waiting.
  std::vector<T> take_all() {
    std::lock_guard lock(mutex_);
    std::vector<T> out(std::make_move_iterator(queue_.begin()),
                       std::make_move_iterator(queue_.end()));
    queue_.clear();
    return out;
  }

  bool closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (queue_.empty()) return std::nullopt;
    std::optional<T> value(std::move(queue_.front()));
    queue_.pop_front();
    return value;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

}  // namespace tavro::platform
