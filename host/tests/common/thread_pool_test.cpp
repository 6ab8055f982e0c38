#include "common/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace lumevo
