#include "platform/signals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <future>

namespace lumevo {
namespace {

TEST(PlatformSignals, EachStopSignalReachesTheWatcherInsteadOfEndingTheProcess) {
  prepare_process_signals();
  for (int stop_signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(stop_signal);
    std::promise<void> asked;
    int calls = 0;
    {
      StopRequestWatcher watcher([&] {
        ++calls;
        asked.set_value();
      });
      ASSERT_EQ(::kill(::getpid(), stop_signal), 0);
      asked.get_future().wait();
    }
    EXPECT_EQ(calls, 1);
  }
}

TEST(PlatformSignals, AWatcherEndsWithoutAStopRequest) {
  std::atomic<bool> called{false};
  {
    StopRequestWatcher watcher([&] { called = true; });
  }
  EXPECT_FALSE(called);
}

TEST(PlatformSignals, AWriteToAPipeWithNoReaderFailsInsteadOfEndingTheProcess) {
  prepare_process_signals();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  errno = 0;
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
}

}  // namespace
}  // namespace lumevo
