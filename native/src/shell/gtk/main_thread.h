#pragma once
// Running work on the main thread, where every GTK and WebKit call belongs.
#include <functional>
#include <thread>

namespace tavro::shell {

// Runs work on the main thread on a later turn of its loop; callable from
// any thread, the main thread included (the work then runs after the
// current callback has returned).
void post_to_main(std::move_only_function<void()> work);

class MainThread {
 public:
  // The calling thread is the main thread.
  MainThread() : id_(std::this_thread::get_id()) {}

  bool is_current() const { return std::this_thread::get_id() == id_; }

  // Runs work now on the main thread, or posts it there and waits for it.
  void run(const std::function<void()>& work) const;

 private:
  std::thread::id id_;
};

}  // namespace tavro::shell
