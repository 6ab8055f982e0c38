// A small fixed pool of worker threads for the asynchronous commands, so that
// waiting on the network, the disk or the printer never blocks the event loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace lumevo {

class ThreadPool {
 public:
  explicit ThreadPool(unsigned threads);
  ~ThreadPool();  // finishes queued tasks, then joins (unless shut_down() came first)
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Tasks submitted after shut_down() are dropped without running.
  void submit(std::function<void()> task);

  // Asked to stop when the pool shuts down. Long tasks watch it and end early,
  // so closing the application never waits for a download to finish.
  std::stop_token stop_token() const { return stop_.get_token(); }

  // Asks running tasks to stop without waiting for them: Lumevo has begun to
  // close, and what a task would still start (an update's install) must not.
  void request_stop() { stop_.request_stop(); }

  // Requests stop, drops the tasks that have not started, and joins the
  // threads once the running tasks have returned. Safe to call more than once.
  void shut_down();

 private:
  void work();

  std::stop_source stop_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace lumevo
