#include "webview/event_loop.h"

#include <exception>

#include "core/log.h"

namespace lumevo::webview {

Error error_of_task(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    return make_error(std::string("an operation of the web view failed: ") + e.what());
  } catch (...) {
    return make_error("an operation of the web view failed");
  }
}

// A task that trips over an odd browser answer is one lost task; letting it
// out would end the loop, and with it Lumevo, without shutting down.
void EventLoop::run_task(Task& task) {
  try {
    task();
  } catch (...) {
    log::error("loop", error_of_task(std::current_exception()).message);
  }
}

bool EventLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    operations_.push_back(std::move(task));
  }
  wake_.notify_all();
  return true;
}

bool EventLoop::post_event(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    events_.push_back(std::move(task));
  }
  wake_.notify_all();
  return true;
}

void EventLoop::post_after(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    timers_.emplace(Clock::now() + delay, std::move(task));
  }
  wake_.notify_all();
}

void EventLoop::quit(int code) {
  {
    std::lock_guard lock(mutex_);
    if (!outcome_) outcome_ = Result<int>(code);
  }
  wake_.notify_all();
}

void EventLoop::fail(Error error) {
  {
    std::lock_guard lock(mutex_);
    if (!outcome_) outcome_ = Result<int>(std::move(error));
  }
  wake_.notify_all();
}

bool EventLoop::ended() {
  std::lock_guard lock(mutex_);
  return outcome_.has_value() || closed_;
}

bool EventLoop::quit_asked() {
  std::lock_guard lock(mutex_);
  return outcome_.has_value() && outcome_->ok();
}

std::optional<EventLoop::Task> EventLoop::next(bool events_only, Clock::time_point until) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (outcome_) return std::nullopt;
    if (!events_.empty()) {
      Task t = std::move(events_.front());
      events_.pop_front();
      return t;
    }
    auto now = Clock::now();
    if (!timers_.empty() && timers_.begin()->first <= now) {
      Task t = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      return t;
    }
    if (!events_only && !operations_.empty()) {
      Task t = std::move(operations_.front());
      operations_.pop_front();
      return t;
    }
    if (now >= until) return std::nullopt;
    auto wake_at = until;
    if (!timers_.empty() && timers_.begin()->first < wake_at) wake_at = timers_.begin()->first;
    wake_.wait_until(lock, wake_at);
  }
}

Result<int> EventLoop::run() {
  for (;;) {
    // A finite wait: some clocks overflow when asked to wait until the end of time.
    auto task = next(false, Clock::now() + std::chrono::hours(1));
    if (task)
      run_task(*task);
    else if (ended())
      break;
  }
  Result<int> outcome(0);
  {
    std::lock_guard lock(mutex_);
    outcome = *outcome_;
  }
  end();
  return outcome;
}

void EventLoop::close() {
  {
    std::lock_guard lock(mutex_);
    if (!outcome_) outcome_ = Result<int>(make_error("the event loop was closed"));
  }
  end();
}

void EventLoop::end() {
  std::deque<Task> dropped_ops, dropped_events;
  std::multimap<Clock::time_point, Task> dropped_timers;
  std::map<long, std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped_ops.swap(operations_);
    dropped_events.swap(events_);
    dropped_timers.swap(timers_);
    waiting.swap(waiting_);
  }
  wake_.notify_all();
  // Operations still queued get to tell their callers that nothing happened:
  // their tasks see ended() and answer with an error.
  for (auto& t : dropped_ops) run_task(t);
  // So do callers whose answer was to come from an event that never will.
  for (auto& [ticket, fail] : waiting) fail();
}

long EventLoop::hold(std::function<void()> fail) {
  std::lock_guard lock(mutex_);
  long ticket = ++next_ticket_;
  if (closed_) {
    // Nothing will answer: the post fails and the caller is told then.
    return ticket;
  }
  waiting_.emplace(ticket, std::move(fail));
  return ticket;
}

void EventLoop::release(long ticket) {
  std::lock_guard lock(mutex_);
  waiting_.erase(ticket);
}

bool EventLoop::pump_events_until(const std::function<bool()>& done, Clock::time_point deadline) {
  while (!done()) {
    auto task = next(true, deadline);
    if (!task) return done();
    run_task(*task);
  }
  return true;
}

}  // namespace lumevo::webview
