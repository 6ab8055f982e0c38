// Starting the browser is the platform's part: it gives back the running
// browser and the transport of its DevTools messages, and everything after
// that (the connection, the windows, the app origin) is shared. Linux starts
// Chromium with a pipe (webview/chromium_launcher.h); Edge on Windows would
// start with its own pipe handles and reuse the rest.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "webview/transport.h"

namespace lumevo::webview {

// The browser once started. Any thread.
class BrowserProcess {
 public:
  virtual ~BrowserProcess() = default;
  // The last lines the browser printed, for the error when it fails.
  virtual std::string output_tail() = 0;
  // Waits up to `grace` for the browser to end by itself, then ends it and
  // every process it started, and reads the rest of what it printed.
  // Idempotent.
  virtual void stop(std::chrono::milliseconds grace) = 0;
  virtual bool exited() = 0;
};

// The profile folder the browser runs with, held for as long as this lives.
class BrowserProfile {
 public:
  virtual ~BrowserProfile() = default;
  virtual const std::filesystem::path& dir() const = 0;
};

struct LaunchedBrowser {
  std::unique_ptr<BrowserProcess> process;
  std::unique_ptr<Transport> transport;  // the DevTools messages, both ways
};

class BrowserLauncher {
 public:
  virtual ~BrowserLauncher() = default;
  // `wanted`, held; refused when another process holds it, since two
  // browsers on one profile would hand our window to the other one. The data
  // folder's own lock keeps a second Lumevo from getting this far.
  virtual Result<std::unique_ptr<BrowserProfile>> hold_profile(
      const std::filesystem::path& wanted) = 0;
  // Starts the browser with `arguments` (browser_arguments) and what the
  // platform adds itself: the DevTools pipe, and what its sandbox needs.
  virtual Result<LaunchedBrowser> launch(const std::vector<std::string>& arguments) = 0;
};

}  // namespace lumevo::webview
