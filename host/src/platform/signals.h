// The system asking Lumevo to stop (SIGINT or SIGTERM here; a console's close
// or the session's end on Windows) is handled like closing the main window:
// the browser is closed and its processes are gone before the process exits.
// A platform interface: signals_linux.cpp is the Linux side.
#pragma once

#include <functional>
#include <thread>

namespace lumevo {

// Sets the process's signals up for the host. Call on the main thread before
// any other thread starts, since threads inherit what is blocked: a write to a
// pipe whose reader has gone fails with EPIPE instead of ending the process,
// and stop requests wait for a StopRequestWatcher instead of killing it.
void prepare_process_signals();

// Calls `on_stop` once, on a thread of its own, when the system asks the
// process to stop. Destroying the watcher ends its wait and joins its thread;
// a request that comes after that is left pending and is not acted on.
class StopRequestWatcher {
 public:
  explicit StopRequestWatcher(std::function<void()> on_stop);
  ~StopRequestWatcher();
  StopRequestWatcher(const StopRequestWatcher&) = delete;
  StopRequestWatcher& operator=(const StopRequestWatcher&) = delete;

 private:
  std::thread thread_;
};

}  // namespace lumevo
