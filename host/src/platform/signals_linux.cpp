// Stop requests are taken by one thread with sigwait, so what follows one may
// do real work (post to the event loop, log) instead of what a handler may.
#include <pthread.h>

#include <csignal>
#include <utility>

#include "platform/signals.h"

namespace lumevo {
namespace {

// SIGUSR2 is sent to the watching thread alone, to end its wait; it is in the
// set so that it, too, never reaches another thread.
sigset_t watched_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGUSR2);
  return set;
}

}  // namespace

void prepare_process_signals() {
  // A browser that has gone would otherwise end Lumevo at its next write,
  // before the shut-down that stops its processes and removes a temporary
  // profile; ignored, the write fails with EPIPE and is handled.
  std::signal(SIGPIPE, SIG_IGN);
  const sigset_t set = watched_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopRequestWatcher::StopRequestWatcher(std::function<void()> on_stop) {
  // The thread starts with the set blocked whatever the caller did, so the
  // SIGUSR2 that ends its wait can never end the process instead.
  const sigset_t set = watched_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  thread_ = std::thread([on_stop = std::move(on_stop), set] {
    int signal = 0;
    if (sigwait(&set, &signal) == 0 && signal != SIGUSR2) on_stop();
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

StopRequestWatcher::~StopRequestWatcher() {
  pthread_kill(thread_.native_handle(), SIGUSR2);
  thread_.join();
}

}  // namespace lumevo
