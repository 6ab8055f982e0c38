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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/result.h"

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
  // Ends a loop that will not run (or has run): operations still queued, and
  // callers still waiting for an answer, learn at once that none will come.
  void close();
  void quit(int code);
  void fail(Error error);
  bool ended();
  // Whether quit() was asked (as opposed to fail() or still running).
  bool quit_asked();

  // Answers a caller waiting in run_and_wait; only the first answer counts.
  template <typename T>
  using Settle = std::function<void(Result<T>)>;

  // Runs `start` on the loop and waits for the answer it gives to `settle`,
  // at once or from a later event; never longer than `limit` (`late` then),
  // and `closed` when the loop ends first. An exception in `start` comes
  // back as an error, so that the waiting thread always gets an answer. On
  // the loop's own thread, events are run meanwhile.
  template <typename T>
  Result<T> run_and_wait(std::function<void(Settle<T>)> start, const std::string& closed,
                         const std::string& late, Clock::duration limit);

  // The same for work that answers at once.
  template <typename T>
  Result<T> run_and_wait(std::function<Result<T>()> fn, const std::string& closed,
                         Clock::duration limit = std::chrono::seconds(10));

  // Runs events and due timers until `done` holds or the deadline passes;
  // answers whether `done` held. For operations that wait on the browser.
  bool pump_events_until(const std::function<bool()>& done, Clock::time_point deadline);

 private:
  // Callers waiting for an answer, failed by close() with their `closed` text.
  long hold(std::function<void()> fail);
  void release(long ticket);
  void end();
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
  long next_ticket_ = 0;
  std::map<long, std::function<void()>> waiting_;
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
Result<T> EventLoop::run_and_wait(std::function<void(Settle<T>)> start, const std::string& closed,
                                  const std::string& late, Clock::duration limit) {
  struct Answer {
    std::mutex mutex;
    std::condition_variable set;
    std::optional<Result<T>> value;
  };
  auto answer = std::make_shared<Answer>();
  auto give = [answer](Result<T> r) {
    {
      std::lock_guard lock(answer->mutex);
      if (answer->value) return;
      answer->value.emplace(std::move(r));
    }
    answer->set.notify_all();
  };
  long ticket = hold([give, closed] { give(make_error(closed)); });
  Settle<T> settle = [this, give, ticket](Result<T> r) {
    release(ticket);
    give(std::move(r));
  };
  auto task = [this, settle, start = std::move(start), closed] {
    if (ended()) return settle(make_error(closed));
    try {
      start(settle);
    } catch (...) {
      settle(error_of_task(std::current_exception()));
    }
  };
  const auto deadline = Clock::now() + limit;
  auto settled = [answer] {
    std::lock_guard lock(answer->mutex);
    return answer->value.has_value();
  };
  if (on_loop_thread()) {
    task();
    pump_events_until(settled, deadline);
  } else if (!post(std::move(task))) {
    settle(make_error(closed));
  }
  std::unique_lock lock(answer->mutex);
  if (!answer->set.wait_until(lock, deadline, [&] { return answer->value.has_value(); })) {
    lock.unlock();
    release(ticket);
    return make_error(late);
  }
  return std::move(*answer->value);
}

template <typename T>
Result<T> EventLoop::run_and_wait(std::function<Result<T>()> fn, const std::string& closed,
                                  Clock::duration limit) {
  return run_and_wait<T>([fn = std::move(fn)](Settle<T> settle) { settle(fn()); }, closed, closed,
                         limit);
}

}  // namespace lumevo::webview
