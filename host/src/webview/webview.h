// The web view host: windows that show the application's pages, an event loop
// that owns them, the app origin served by the host, and the page-to-host call.
//
// This interface is all the rest of the host knows about the platform's web
// view. On Linux it is the machine's Chromium driven over the DevTools protocol
// (chromium_host.cpp); a Windows build supplies its own implementation.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace lumevo::webview {

// A GET of a page of the app origin.
struct Request {
  std::string url;   // the whole address, as the page asked for it
  std::string path;  // the address's path, still percent-encoded, with its leading "/"
  std::vector<std::pair<std::string, std::string>> headers;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  std::string body;
};

// Answers requests to the app origin. Called on worker threads, several at once.
using RequestHandler = std::function<Response(const Request&)>;

// Settles one page call: a value resolves the page's promise, an Error rejects
// it with the error's message. Call exactly once, from any thread.
// The answer keeps its keys in the order the command built them.
using InvokeReply = std::function<void(Result<OrderedJson>)>;

// A page of the app origin called invoke(command, args). Runs on the event loop.
using InvokeHandler =
    std::function<void(const std::string& window_label, const std::string& command,
                       const Json& args, InvokeReply reply)>;

using WindowClosedHandler = std::function<void(const std::string& label)>;

struct WindowOptions {
  std::string label;
  std::string title;
  std::string page;  // relative to the app origin, such as "launch.html"
  int width = 800;   // logical pixels
  int height = 600;
  int min_width = 0;
  int min_height = 0;
};

struct Display {
  int x = 0;  // top-left corner on the desktop
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
  std::string label;
};

struct ScreenSize {
  int width = 0;
  int height = 0;
};

enum class Headless { No, Yes };

struct Options {
  std::filesystem::path profile_dir;  // the browser's own user data folder
  Headless headless = Headless::No;
  std::vector<ScreenSize> screens;  // emulated side by side when headless; empty: one 1600x900
  int remote_debugging_port = 0;    // 0: closed. Never opened unless asked, and on 127.0.0.1 only
  std::vector<std::string> extra_arguments;
  std::string app_origin;  // such as "https://lumevo.localhost"
  // Headless only: where a picture of each window is saved; empty: none.
  std::filesystem::path pictures_dir;
};

class Host {
 public:
  virtual ~Host() = default;

  // Set before start().
  virtual void set_request_handler(RequestHandler handler) = 0;
  virtual void set_invoke_handler(InvokeHandler handler) = 0;
  virtual void set_window_closed_handler(WindowClosedHandler handler) = 0;

  // Starts the browser with the first window. The error says what the browser printed.
  virtual Result<void> start(const Options& options, const WindowOptions& first_window) = 0;

  // Runs the event loop on the calling thread until quit(); answers the exit code.
  // A browser that goes away while running ends the loop with an error.
  virtual Result<int> run() = 0;

  // Any thread.
  virtual void quit(int exit_code) = 0;
  virtual void post(std::function<void()> task) = 0;
  virtual bool on_loop_thread() const = 0;

  // Window operations may be called from any thread: each runs on the event
  // loop, in the order called, and the caller waits for its outcome.
  // Errors carry the system's own text.
  virtual Result<void> create_window(const WindowOptions& options) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> center(std::string_view label) = 0;
  virtual Result<void> move(std::string_view label, int x, int y) = 0;  // physical pixels
  virtual Result<void> set_fullscreen(std::string_view label, bool fullscreen) = 0;
  virtual Result<void> focus(std::string_view label) = 0;
  virtual Result<void> destroy(std::string_view label) = 0;

  // The displays in the system's order, and the one that holds a window.
  virtual Result<std::vector<Display>> displays() = 0;
  virtual Result<Display> display_of(std::string_view label) = 0;

  // A DevTools method on a window's page, for the features that need one
  // (pictures of a window, printing to PDF), answered within `limit`. Any
  // thread.
  static constexpr std::chrono::seconds kCallLimit{30};
  virtual Result<Json> call(std::string_view label, const std::string& method, const Json& params,
                            std::chrono::milliseconds limit = kCallLimit) = 0;
};

class BrowserLauncher;

// The web view host over the DevTools protocol, with the platform's way of
// starting the browser (webview/chromium_launcher.h).
std::unique_ptr<Host> make_host(std::unique_ptr<BrowserLauncher> launcher);

}  // namespace lumevo::webview
