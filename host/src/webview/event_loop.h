// The event loop of the web view host: one thread runs posted tasks in order.
// Window operations and browser events travel in separate queues so that an
// operation waiting for the browser's events can pump the events alone and
// the operations still run one after the other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/result.h"

namespace lumevo::webview {

class EventLoop {
 public:
  using Task = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  // The calling thread becomes the loop's thread.
  void bind_to_this_thread() { owner_ = std::this_thread::get_id(); }
  bool on_loop_thread() const { return owner_ == std::this_thread::get_id(); }

  // False when the loop has ended and the task will never run.
  bool post(Task task);
  bool post_event(Task task);
  void post_after(std::chrono::milliseconds delay, Task task);

  // Runs until quit() or fail(); on the bound thread.
  Result<int> run();
  void quit(int code);
  void fail(Error error);
  bool ended();
  // Whether quit() was asked (as opposed to fail() or still running).
  bool quit_asked();

  // Runs `fn` on the loop and waits for its outcome; `closed` when the loop
  // ends first. An exception in `fn` comes back as an error, so that the
  // waiting thread always gets an answer.
  template <typename T>
  Result<T> run_and_wait(std::function<Result<T>()> fn, const std::string& closed);

  // Runs events and due timers until `done` holds or the deadline passes;
  // answers whether `done` held. For operations that wait on the browser.
  bool pump_events_until(const std::function<bool()>& done, Clock::time_point deadline);

 private:
  std::optional<Task> next(bool events_only, Clock::time_point until);
  static void run_task(Task& task);
  template <typename T>
  static Result<T> guarded(const std::function<Result<T>()>& fn);

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> operations_;
  std::deque<Task> events_;
  std::multimap<Clock::time_point, Task> timers_;
  std::optional<Result<int>> outcome_;
  bool closed_ = false;
};

Error error_of_task(std::exception_ptr thrown);

template <typename T>
Result<T> EventLoop::guarded(const std::function<Result<T>()>& fn) {
  try {
    return fn();
  } catch (...) {
    return error_of_task(std::current_exception());
  }
}

template <typename T>
Result<T> EventLoop::run_and_wait(std::function<Result<T>()> fn, const std::string& closed) {
  if (on_loop_thread()) return guarded(fn);
  auto answer = std::make_shared<std::promise<Result<T>>>();
  auto future = answer->get_future();
  bool posted = post([this, answer, closed, fn = std::move(fn)] {
    if (ended()) answer->set_value(make_error(closed));
    else answer->set_value(guarded(fn));
  });
  if (!posted) return make_error(closed);
  return future.get();
}

}  // namespace lumevo::webview
