// The event loop of the web view host: one thread runs posted tasks in order.
// Window operations and browser events travel in separate queues so that an
// operation waiting for the browser's events can pump the events alone and
// the operations still run one after the other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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

  // Runs events and due timers until `done` holds or the deadline passes;
  // answers whether `done` held. For operations that wait on the browser.
  bool pump_events_until(const std::function<bool()>& done, Clock::time_point deadline);

 private:
  std::optional<Task> next(bool events_only, Clock::time_point until);

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> operations_;
  std::deque<Task> events_;
  std::multimap<Clock::time_point, Task> timers_;
  std::optional<Result<int>> outcome_;
  bool closed_ = false;
};

}  // namespace lumevo::webview
