#include "common/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace lumevo {

TEST(ThreadPool, RunsEveryQueuedTaskBeforeItIsDestroyed) {
  std::atomic<int> done{0};
  {
    ThreadPool pool(3);
    for (int i = 0; i < 200; ++i) pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 200);
}

TEST(ThreadPool, ATaskThatThrowsDoesNotStopTheWorkers) {
  std::atomic<int> done{0};
  {
    ThreadPool pool(1);
    pool.submit([] { throw std::runtime_error("boom"); });
    pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 1);
}

// Shutting down must not wait for work that has not started, nor for a long
// task that watches the pool's stop token.
TEST(ThreadPool, ShutDownStopsTheRunningTaskAndDropsTheQueuedOnes) {
  std::atomic<int> queued_ran{0};
  std::atomic<bool> saw_stop{false};
  std::latch started(1);
  ThreadPool pool(1);
  pool.submit([&, token = pool.stop_token()] {
    started.count_down();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // Waits until stop is asked for; a pool that only joins would hang here.
    cv.wait(lock, token, [] { return false; });
    saw_stop = token.stop_requested();
  });
  started.wait();
  for (int i = 0; i < 20; ++i) pool.submit([&] { ++queued_ran; });

  pool.shut_down();
  EXPECT_TRUE(saw_stop.load());
  EXPECT_EQ(queued_ran.load(), 0);

  pool.submit([&] { ++queued_ran; });  // after shut-down: dropped, never run
  pool.shut_down();                    // a second call is harmless
  EXPECT_EQ(queued_ran.load(), 0);
}

TEST(ThreadPool, DroppedTasksReleaseWhatTheyHold) {
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  std::latch started(1);
  std::latch release(1);
  {
    ThreadPool pool(1);
    pool.submit([&] {
      started.count_down();
      release.wait();
    });
    started.wait();
    pool.submit([held = std::move(held)] { (void)*held; });
    release.count_down();
    pool.shut_down();
    // Whether the second task ran before the stop or was dropped, nothing of
    // it may stay alive once the pool is shut down.
    EXPECT_TRUE(watch.expired());
  }
}

}  // namespace lumevo
