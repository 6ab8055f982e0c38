#include "webview/chromium_host.h"

#include "core/log.h"
#include "webview/app_requests.h"
#include "webview/browser_arguments.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";
constexpr auto kStartLimit = std::chrono::seconds(30);
// The first window opens on an empty page of no origin: the launch page may
// only load once interception is on and the invoke script is in place.
constexpr const char* kBlankApp = "data:text/html,";

void log_failure(const char* what, const Result<Json>& r) {
  if (!r) log::warn(kArea, std::string(what) + ": " + r.error().message);
}

}  // namespace

std::unique_ptr<Host> make_host(std::unique_ptr<BrowserLauncher> launcher) {
  return std::make_unique<ChromiumHost>(std::move(launcher));
}

ChromiumHost::~ChromiumHost() { shut_down(); }

Result<void> ChromiumHost::start(const Options& options, const WindowOptions& first_window) {
  options_ = options;
  first_ = first_window;
  loop_.bind_to_this_thread();
  if (options_.app_origin.empty()) return make_error("start the web view: no app origin");

  if (!launcher_) return make_error("start the web view: no way to start the browser");

  auto profile = launcher_->hold_profile(options_.profile_dir);
  if (!profile) return Error::wrap("lock the browser profile", profile.error());
  profile_ = std::move(*profile);
  if (auto prefs = write_profile_preferences(profile_->dir()); !prefs)
    log::warn(kArea, "browser preferences: " + prefs.error().message);

  workers_ = std::make_unique<ThreadPool>(3);
  auto launched = launcher_->launch(browser_arguments(options_, profile_->dir(), kBlankApp));
  if (!launched) return launched.error();
  process_ = std::move(launched->process);

  connection_ = std::make_shared<Connection>(
      std::move(launched->transport), [this](Event e) { on_browser_event(std::move(e)); },
      [this] {
        if (stopping_) return;
        std::string tail = process_ ? process_->output_tail() : std::string();
        Error gone = make_error("the browser closed unexpectedly" +
                                (tail.empty() ? std::string() : ": " + tail));
        // Behind the events read before the end: the last window closing
        // asks to quit, and a normal close must not end as a failure.
        loop_.post_event([this, gone = std::move(gone)] {
          if (!loop_.quit_asked()) loop_.fail(gone);
        });
      });
  requests_ =
      std::make_unique<AppRequests>(options_.app_origin, request_handler_, connection_, *workers_);
  connection_->start();

  auto failed_start = [this](const Error& e) -> Error {
    // Give the browser a moment to finish printing why it stopped.
    if (process_) process_->stop(std::chrono::milliseconds(1500));
    std::string tail = process_ ? process_->output_tail() : std::string();
    return make_error("the browser did not start (" + e.message + ")" +
                      (tail.empty() ? std::string() : ": " + tail));
  };

  // All at once: the browser takes them in order, so interception is the
  // first thing it turns on, and no answer is waited for before the next
  // message goes. The first page is loaded once interception is on and the
  // first window's preparation has gone out (load_first_page).
  auto needed = [this](const char* what) {
    return [this, what](Result<Json> r) {
      if (!r && !start_failure_) start_failure_ = Error::wrap(what, r.error());
    };
  };
  ask(
      "Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}}})}}, {},
      [this](Result<Json> r) {
        if (!r) {
          if (!start_failure_) start_failure_ = r.error();
          return;
        }
        intercepting_ = true;
        load_first_page();
      },
      kStartLimit);
  ask("Target.setDiscoverTargets", {{"discover", true}}, {}, needed("Target.setDiscoverTargets"),
      kStartLimit);
  ask("Target.setAutoAttach",
      {{"autoAttach", true},
       {"waitForDebuggerOnStart", true},
       {"flatten", true},
       {"filter", Json::array({{{"type", "page"}, {"exclude", false}}})}},
      {}, needed("Target.setAutoAttach"), kStartLimit);
  // Only reading the screens needs it, long after the first paint; the
  // browser may take a while to answer it at start.
  ask(
      "Browser.grantPermissions",
      {{"permissions", Json::array({"windowManagement"})}, {"origin", options_.app_origin}}, {},
      [this](Result<Json> r) {
        if (!r) log::warn(kArea, "grant the window-management permission: " + r.error().message);
        permission_settled_ = true;
        for (auto& next : std::exchange(after_permission_, {})) next();
      },
      kStartLimit);

  // Ready once the launch page has replaced the empty one: a caller's first
  // call goes to the app's page.
  bool ready = loop_.pump_events_until(
      [this] {
        const Window* w = window_by_label(first_.label);
        return start_failure_ ||
               (w != nullptr && w->ready && w->url.starts_with(options_.app_origin + "/"));
      },
      std::chrono::steady_clock::now() + kStartLimit);
  if (start_failure_) return failed_start(*start_failure_);
  if (!ready) {
    if (loop_.quit_asked()) return {};  // run() ends at once with the code asked for
    if (loop_.ended()) {
      auto outcome = loop_.run();
      return failed_start(outcome ? make_error("no window") : outcome.error());
    }
    return failed_start(make_error("its window did not appear"));
  }
  return {};
}

Result<int> ChromiumHost::run() {
  auto outcome = loop_.run();
  shut_down();
  return outcome;
}

void ChromiumHost::shut_down() {
  if (shut_down_) return;
  shut_down_ = true;
  stopping_ = true;
  // Callers still waiting on a window learn now that no answer will come,
  // whether or not the loop ever ran.
  loop_.close();
  if (connection_ && !connection_->closed()) {
    // Browser.close skips unload handlers; the pages keep their state in
    // storage as they go, so nothing is lost.
    [[maybe_unused]] auto r =
        connection_->call("Browser.close", Json::object(), {}, std::chrono::seconds(5));
  }
  if (process_) process_->stop(std::chrono::seconds(3));
  // The reader hands requests to the workers and events to the loop: it ends
  // before they go.
  if (connection_) connection_->join();
  workers_.reset();
  requests_.reset();
  process_.reset();
  profile_.reset();
}

// ---- Reader thread --------------------------------------------------------

void ChromiumHost::on_browser_event(Event event) {
  if (event.method == "Fetch.requestPaused") {
    requests_->on_paused(event.params);
    return;
  }
  loop_.post_event([this, e = std::move(event)] { on_event(e); });
}

// ---- Event loop -------------------------------------------------------------

void ChromiumHost::ask(const std::string& method, const Json& params, const std::string& session,
                       Then then, std::chrono::milliseconds limit) {
  connection_->send(
      method, params, session,
      [this, then = std::move(then)](Result<Json> r) {
        // Never run here: this may be the reader thread, or the loop inside send().
        loop_.post_event([then, r = std::move(r)] { then(r); });
      },
      limit);
}

void ChromiumHost::on_event(const Event& event) {
  const std::string& m = event.method;
  const Json& p = event.params;
  if (m == "Target.attachedToTarget") {
    on_attached(p);
  } else if (m == "Target.targetDestroyed") {
    on_target_gone(p.value("targetId", std::string()));
  } else if (m == "Target.targetInfoChanged") {
    const Json info = p.value("targetInfo", Json::object());
    place_unclaimed(info.value("targetId", std::string()), info.value("url", std::string()));
  } else if (m == "Target.targetCrashed") {
    if (Window* w = window_by_target(p.value("targetId", std::string()))) {
      log::warn(kArea, "the page of the " + w->label + " window crashed; loading it again");
      connection_->send("Page.reload", Json::object(), w->session,
                        [](Result<Json> r) { log_failure("Page.reload", r); });
    }
  } else if (Window* w = event.session.empty() ? nullptr : window_by_session(event.session)) {
    if (m == "Runtime.executionContextCreated") {
      const Json context = p.value("context", Json::object());
      w->contexts.created(context);
      const Json aux = context.value("auxData", Json::object());
      if (aux.is_object() && aux.value("isDefault", false) &&
          aux.value("frameId", std::string()) == w->target_id) {
        if (w->fitting)
          w->page_ran = true;
        else if (w->fit_pending != Fit::Done)
          fit_new_window(w->label, std::exchange(w->fit_pending, Fit::Done), true);
      }
    } else if (m == "Runtime.executionContextDestroyed") {
      if (p.contains("executionContextId") && p["executionContextId"].is_number_integer())
        w->contexts.destroyed(p["executionContextId"].get<long>());
    } else if (m == "Runtime.executionContextsCleared") {
      w->contexts.cleared();
    } else if (m == "Runtime.bindingCalled") {
      if (!w->label.empty()) on_binding_called(*w, p);
    } else if (m == "Page.frameNavigated") {
      const Json frame = p.value("frame", Json::object());
      if (!frame.contains("parentId")) {
        w->url = frame.value("url", w->url);
        if (w->label.empty()) place_unclaimed(w->target_id, w->url);
      }
    } else if (m == "Page.navigatedWithinDocument") {
      if (p.value("frameId", std::string()) == w->target_id) {
        w->url = p.value("url", w->url);
        schedule_picture(*w);
      }
    } else if (m == "Page.loadEventFired") {
      schedule_picture(*w);
    }
  }
  check_opening();
}

void ChromiumHost::on_page_ready(const std::string& target_id) {
  Window* w = window_by_target(target_id);
  if (w == nullptr) return;
  w->ready = true;
  if (w->label != first_.label) return check_opening();
  // The binding and the invoke script are in place: the first page's
  // requests, held until now, may be answered and its document start.
  requests_->open();
  // The window holds no document yet at times; its screen is read again
  // once its page runs.
  if (first_.width > 0 && first_.height > 0) fit_new_window(w->label, Fit::Sized, false);
}

void ChromiumHost::load_first_page() {
  Window* w = window_by_label(first_.label);
  if (first_loading_ || !intercepting_ || w == nullptr) return;
  first_loading_ = true;
  // The browser opens the first window on an empty page of no origin, before
  // any message of ours is read: the first page is loaded only now, so that
  // all its requests come to the host. It goes out behind the messages that
  // prepare the window, without waiting for their answers; its requests wait
  // for them instead (on_page_ready), so the page's first script finds invoke.
  ask(
      "Page.navigate", {{"url", options_.app_origin + "/" + first_.page}}, w->session,
      [this](Result<Json> r) {
        std::optional<Error> failed;
        if (!r)
          failed = r.error();
        else if (r->contains("errorText"))
          failed = make_error(r->value("errorText", std::string("the page did not load")));
        if (!failed) return;
        log::warn(kArea, "load the first page: " + failed->message);
        if (!start_failure_) start_failure_ = Error::wrap("load the first page", *failed);
      },
      Connection::kDefaultTimeout);
}

}  // namespace lumevo::webview
