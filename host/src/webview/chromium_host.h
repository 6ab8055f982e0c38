// The web view host on Linux: the machine's Chromium driven over the DevTools
// protocol through a pipe. Windows are page targets known by their labels.
#pragma once

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/thread_pool.h"
#include "webview/app_requests.h"
#include "webview/browser_launcher.h"
#include "webview/devtools_connection.h"
#include "webview/event_loop.h"
#include "webview/page_script.h"
#include "webview/webview.h"
#include "webview/window_fit.h"

namespace lumevo::webview {

class ChromiumHost final : public Host {
 public:
  explicit ChromiumHost(std::unique_ptr<BrowserLauncher> launcher)
      : launcher_(std::move(launcher)) {}
  ~ChromiumHost() override;

  void set_request_handler(RequestHandler handler) override {
    request_handler_ = std::move(handler);
  }
  void set_invoke_handler(InvokeHandler handler) override { invoke_handler_ = std::move(handler); }
  void set_window_closed_handler(WindowClosedHandler handler) override {
    closed_handler_ = std::move(handler);
  }

  // The calling thread becomes the event loop's thread: call run() from it too.
  Result<void> start(const Options& options, const WindowOptions& first_window) override;
  Result<int> run() override;

  void quit(int exit_code) override { loop_.quit(exit_code); }
  void post(std::function<void()> task) override { loop_.post(std::move(task)); }
  bool on_loop_thread() const override { return loop_.on_loop_thread(); }

  Result<void> create_window(const WindowOptions& options) override;
  bool has_window(std::string_view label) override;
  Result<void> show(std::string_view label) override;
  Result<void> center(std::string_view label) override;
  Result<void> move(std::string_view label, int x, int y) override;
  Result<void> set_fullscreen(std::string_view label, bool fullscreen) override;
  Result<void> focus(std::string_view label) override;
  Result<void> destroy(std::string_view label) override;
  Result<std::vector<Display>> displays() override;
  Result<Display> display_of(std::string_view label) override;
  Result<Json> call(std::string_view label, const std::string& method, const Json& params,
                    std::chrono::milliseconds limit = kCallLimit) override;

 private:
  // How a new window is fitted to its screen: given its options' size first,
  // or as it came.
  enum class Fit { Done, AsItCame, Sized };

  template <typename T>
  using Settle = EventLoop::Settle<T>;
  using Then = std::function<void(Result<Json>)>;

  struct Window {
    std::string label;  // empty while a new page's address is not known yet
    std::string target_id;
    std::string session;
    std::string opener_id;
    WindowOptions options;
    bool ready = false;
    ContextOrigins contexts{std::string()};
    std::string url;
    int picture_generation = 0;
    Fit fit_pending = Fit::Done;  // its screen could not be read yet: fit it once its page runs
    bool fitting = false;         // a fit is on its way
    bool page_ran = false;        // ...and its page started meanwhile
    bool resizing = false;        // the smallest size is being put back
    bool resized_again = false;   // ...and the window changed once more meanwhile
  };

  struct Bounds {
    int window_id = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::string state;
  };

  // The window a window.open of ours is making.
  struct Opening {
    int serial = 0;
    WindowOptions options;
    std::string url;
    Settle<void> settle;
    std::vector<Settle<void>> also;  // later calls for the same label
    bool fitting = false;
  };

  // Runs `start` on the event loop and waits, never longer than `limit`, for
  // the answer it settles, at once or from a later browser answer.
  template <typename T>
  Result<T> on_loop(std::function<void(Settle<T>)> start, std::chrono::milliseconds limit);
  // The same with the window of that label, or fails when there is none.
  template <typename T>
  Result<T> on_window(std::string_view label, std::function<void(Window&, Settle<T>)> fn,
                      std::chrono::milliseconds limit);

  // Reader thread: requests go to the workers (app_requests.h), the rest to the loop.
  void on_browser_event(Event event);

  // Event loop. Nothing here waits for the browser: a DevTools command is
  // sent with ask() and its answer comes back to the loop as an event.
  void ask(const std::string& method, const Json& params, const std::string& session, Then then,
           std::chrono::milliseconds limit);
  void on_event(const Event& event);
  void on_page_ready(const std::string& target_id);
  void load_first_page();

  // The targets and their labels (chromium_targets.cpp).
  void on_attached(const Json& params);
  void place_unclaimed(std::string target_id, std::string url);
  void close_stray(const std::string& target_id, const std::string& url);
  void set_up_page(Window& window, bool waiting);
  void on_target_gone(const std::string& target_id);
  Window* window_by_label(std::string_view label);
  Window* window_by_session(const std::string& session);
  Window* window_by_target(const std::string& target_id);

  // Page calls (chromium_calls.cpp).
  void on_binding_called(Window& window, const Json& params);

  // Pictures of the windows (chromium_pictures.cpp).
  void schedule_picture(Window& window);
  void take_picture(const std::string& label, int generation);

  // Window operations (chromium_windows.cpp).
  void check_opening();
  void end_opening(int serial, Result<void> outcome);
  void keep_min_size(const std::string& label);
  void bounds_of(const std::string& target_id, std::function<void(Result<Bounds>)> then);
  void set_bounds(const std::string& target_id, const Json& bounds, Settle<void> then);
  void read_displays(std::function<void(Result<std::vector<Display>>)> then);
  void locate(const std::string& label, std::function<void(Result<Display>)> then);
  void screen_of(const Window& window, std::function<void(Result<ScreenArea>)> then);
  // Fits a window that has just opened to its screen, then runs `done`.
  // While its screen cannot be read, nothing changes and the fit waits for
  // its page to run; `last_try` gives it its options' size then.
  void fit_new_window(const std::string& label, Fit how, bool last_try,
                      std::function<void()> done = {});

  void shut_down();

  Options options_;
  WindowOptions first_;
  RequestHandler request_handler_;
  InvokeHandler invoke_handler_;
  WindowClosedHandler closed_handler_;

  std::unique_ptr<BrowserLauncher> launcher_;
  std::unique_ptr<BrowserProfile> profile_;
  std::unique_ptr<BrowserProcess> process_;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<ThreadPool> workers_;
  std::unique_ptr<AppRequests> requests_;
  EventLoop loop_;
  std::atomic<bool> stopping_{false};
  bool shut_down_ = false;

  std::optional<Error> start_failure_;
  bool intercepting_ = false;
  bool first_loading_ = false;
  bool permission_settled_ = false;
  std::vector<std::function<void()>> after_permission_;

  std::map<std::string, Window, std::less<>> windows_;
  // Pages opened by the first window while one of ours is being made, by
  // target id, until their address tells which one it is.
  std::map<std::string, Window> unclaimed_;
  std::multimap<std::string, std::function<void()>> on_gone_;  // by target id
  std::vector<Display> last_displays_;
  bool first_assigned_ = false;
  std::optional<Opening> opening_;
  int openings_ = 0;
  std::atomic<int> pictures_taken_{0};
};

}  // namespace lumevo::webview
