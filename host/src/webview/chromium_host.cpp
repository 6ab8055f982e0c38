#include "webview/chromium_host.h"

#include <strings.h>

#include <cstdio>
#include <fstream>

#include "common/log.h"
#include "common/base64.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kPictureDelay = std::chrono::milliseconds(1500);
// One protocol message must stay well under 100 MB or the pipe closes for
// good; base64 adds a third.
constexpr std::size_t kLargestBody = 64u * 1024 * 1024;

void log_failure(const char* what, const Result<Json>& r) {
  if (!r) log::warn(kArea, std::string(what) + ": " + r.error().message);
}

bool same_origin_prefix(const std::string& url, const std::string& origin) {
  if (!url.starts_with(origin)) return false;
  if (url.size() == origin.size()) return true;
  char next = url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

std::string path_of(const std::string& url, const std::string& origin) {
  std::string path = url.substr(origin.size());
  if (auto end = path.find_first_of("?#"); end != std::string::npos) path.resize(end);
  return path.empty() ? "/" : path;
}

}  // namespace

std::unique_ptr<Host> make_host() { return std::make_unique<ChromiumHost>(); }

ChromiumHost::~ChromiumHost() { shut_down(); }

Result<void> ChromiumHost::start(const Options& options, const WindowOptions& first_window) {
  options_ = options;
  first_ = first_window;
  loop_.bind_to_this_thread();
  if (options_.app_origin.empty()) return make_error("start the web view: no app origin");

  auto profile = ProfileLock::acquire(options_.profile_dir);
  if (!profile) return Error::wrap("lock the browser profile", profile.error());
  profile_ = std::move(*profile);
  if (auto prefs = write_profile_preferences(profile_->dir()); !prefs)
    log::warn(kArea, "browser preferences: " + prefs.error().message);

  workers_ = std::make_unique<ThreadPool>(3);
  auto args = browser_arguments(options_, profile_->dir(), options_.app_origin + "/" + first_.page);
  auto process = BrowserProcess::spawn(options_.browser, args);
  if (!process) return process.error();
  process_ = std::move(*process);

  auto transport =
      make_pipe_transport(process_->take_to_browser_fd(), process_->take_from_browser_fd());
  connection_ = std::make_shared<Connection>(
      std::move(transport), [this](Event e) { on_browser_event(std::move(e)); },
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
  connection_->start();

  auto failed_start = [this](const Error& e) -> Error {
    // Give the browser a moment to finish printing why it stopped.
    if (process_) process_->stop(std::chrono::milliseconds(1500));
    std::string tail = process_ ? process_->output_tail() : std::string();
    return make_error("the browser did not start (" + e.message + ")" +
                      (tail.empty() ? std::string() : ": " + tail));
  };

  // Interception first of all, so that no request of any page escapes it.
  if (auto r =
          connection_->call("Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}}})}});
      !r)
    return failed_start(r.error());
  if (auto r = connection_->call("Target.setDiscoverTargets", {{"discover", true}}); !r)
    return failed_start(r.error());
  if (auto r = connection_->call(
          "Browser.grantPermissions",
          {{"permissions", Json::array({"windowManagement"})}, {"origin", options_.app_origin}});
      !r)
    log::warn(kArea, r.error().message);
  if (auto r =
          connection_->call("Target.setAutoAttach",
                            {{"autoAttach", true},
                             {"waitForDebuggerOnStart", true},
                             {"flatten", true},
                             {"filter", Json::array({{{"type", "page"}, {"exclude", false}}})}});
      !r)
    return failed_start(r.error());

  bool ready = loop_.pump_events_until(
      [this] {
        const Window* w = window_by_label(first_.label);
        return w != nullptr && w->ready;
      },
      std::chrono::steady_clock::now() + kStartLimit);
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
  process_.reset();
  profile_.reset();
}

// ---- Reader thread --------------------------------------------------------

void ChromiumHost::on_browser_event(Event event) {
  if (event.method == "Fetch.requestPaused") {
    on_request_paused(event.params);
    return;
  }
  loop_.post_event([this, e = std::move(event)] { on_event(e); });
}

void ChromiumHost::on_request_paused(const Json& params) {
  {
    // The first window began loading before its page could be prepared; its
    // requests wait until the invoke function is in place.
    std::lock_guard lock(gate_mutex_);
    if (!gate_open_) {
      held_requests_.push_back(params);
      return;
    }
  }
  dispatch_request(params);
}

void ChromiumHost::open_request_gate() {
  std::vector<Json> held;
  {
    std::lock_guard lock(gate_mutex_);
    gate_open_ = true;
    held.swap(held_requests_);
  }
  for (const auto& params : held) dispatch_request(params);
}

void ChromiumHost::dispatch_request(const Json& params) {
  const Json request = params.value("request", Json::object());
  std::string url = request.value("url", std::string());
  std::string method = request.value("method", std::string());
  std::string id = params.value("requestId", std::string());
  if (same_origin_prefix(url, options_.app_origin) && (method == "GET" || method == "HEAD")) {
    workers_->submit([this, params] { serve(params); });
    return;
  }
  // Nothing leaves the computer: not other hosts, not loopback addresses.
  log::debug(kArea, "blocked " + method + " " + url);
  connection_->send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "BlockedByClient"}},
                    {}, [](Result<Json> r) { log_failure("Fetch.failRequest", r); });
}

void ChromiumHost::serve(const Json& params) {
  const Json request = params.value("request", Json::object());
  Request r;
  r.url = request.value("url", std::string());
  r.path = path_of(r.url, options_.app_origin);
  if (auto h = request.find("headers"); h != request.end() && h->is_object())
    for (const auto& [name, value] : h->items())
      if (value.is_string()) r.headers.emplace_back(name, value.get<std::string>());

  Response response;
  try {
    if (request_handler_)
      response = request_handler_(r);
    else
      response = Response{404, "text/plain; charset=utf-8", {}, "Not found"};
  } catch (const std::exception& e) {
    log::error(kArea, "answer " + r.path + ": " + e.what());
    response = Response{500, "text/plain; charset=utf-8", {}, "The host could not answer."};
  }
  if (response.body.size() > kLargestBody) {
    log::error(kArea, "answer " + r.path + ": " + std::to_string(response.body.size()) +
                          " bytes is too large for one answer; ask for ranges instead");
    response = Response{500, "text/plain; charset=utf-8", {}, "The answer is too large."};
  }

  Json headers = Json::array();
  bool cache_set = false;
  if (!response.content_type.empty())
    headers.push_back({{"name", "Content-Type"}, {"value", response.content_type}});
  for (const auto& [name, value] : response.headers) {
    if (name.size() == 13 && strncasecmp(name.c_str(), "Cache-Control", 13) == 0) cache_set = true;
    headers.push_back({{"name", name}, {"value", value}});
  }
  // A cached answer would skip the host and serve a lesson file that changed.
  if (!cache_set) headers.push_back({{"name", "Cache-Control"}, {"value", "no-cache"}});
  Json fulfil = {{"requestId", params.value("requestId", std::string())},
                 {"responseCode", response.status},
                 {"responseHeaders", headers}};
  if (request.value("method", std::string()) != "HEAD")
    fulfil["body"] = base64_encode(response.body);
  connection_->send("Fetch.fulfillRequest", fulfil, {},
                    [](Result<Json> res) { log_failure("Fetch.fulfillRequest", res); });
}

// ---- Event loop -------------------------------------------------------------

ChromiumHost::Window* ChromiumHost::window_by_label(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

ChromiumHost::Window* ChromiumHost::window_by_session(const std::string& session) {
  for (auto& [label, w] : windows_)
    if (w.session == session) return &w;
  for (auto& [target, w] : unclaimed_)
    if (w.session == session) return &w;
  return nullptr;
}

ChromiumHost::Window* ChromiumHost::window_by_target(const std::string& target_id) {
  for (auto& [label, w] : windows_)
    if (w.target_id == target_id) return &w;
  auto it = unclaimed_.find(target_id);
  return it == unclaimed_.end() ? nullptr : &it->second;
}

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

void ChromiumHost::on_attached(const Json& params) {
  const std::string session = params.value("sessionId", std::string());
  const Json info = params.value("targetInfo", Json::object());
  const std::string target = info.value("targetId", std::string());
  const std::string type = info.value("type", std::string());
  const std::string opener = info.value("openerId", std::string());
  const std::string url = info.value("url", std::string());
  const bool waiting = params.value("waitingForDebugger", false);
  auto let_go = [&] {
    if (waiting) connection_->send("Runtime.runIfWaitingForDebugger", Json::object(), session);
    connection_->send("Target.detachFromTarget", {{"sessionId", session}}, {});
  };
  if (type != "page" || window_by_target(target) != nullptr) return let_go();

  auto window = [&](const std::string& label, const WindowOptions& options) {
    Window w;
    w.label = label;
    w.target_id = target;
    w.session = session;
    w.opener_id = opener;
    w.options = options;
    w.contexts = ContextOrigins(options_.app_origin);
    w.url = url;
    return w;
  };
  if (!first_assigned_ && opener.empty()) {
    first_assigned_ = true;
    auto [it, inserted] = windows_.emplace(first_.label, window(first_.label, first_));
    if (!inserted) return let_go();
    return set_up_page(it->second, waiting);
  }
  const Window* main = window_by_label(first_.label);
  if (opening_ && main != nullptr && opener == main->target_id) {
    // Ours, or a page's own popup that came at the same moment: its address
    // tells, once it is known. Until then it runs with the invoke function
    // in place but cannot call the host.
    auto [it, inserted] = unclaimed_.emplace(target, window(std::string(), opening_->options));
    if (!inserted) return let_go();
    set_up_page(it->second, waiting);
    return place_unclaimed(target, url);
  }
  let_go();
  close_stray(target, url);
}

// By value: the caller may pass the fields of the window it moves away.
void ChromiumHost::place_unclaimed(std::string target_id, std::string url) {
  auto it = unclaimed_.find(target_id);
  // A new page's address is empty, or blank, until its first load starts.
  if (it == unclaimed_.end() || url.empty() || url == "about:blank") return;
  const Window* main = window_by_label(first_.label);
  const bool ours = opening_ && url == opening_->url && main != nullptr &&
                    it->second.opener_id == main->target_id &&
                    window_by_label(opening_->options.label) == nullptr;
  Window w = std::move(it->second);
  unclaimed_.erase(it);
  if (!ours) return close_stray(target_id, url);
  w.label = opening_->options.label;
  w.options = opening_->options;
  windows_.emplace(w.label, std::move(w));
}

void ChromiumHost::close_stray(const std::string& target_id, const std::string& url) {
  // Teachers stay inside Lumevo: no stray tabs or windows.
  log::info(kArea, "closed a page the host did not open: " + url);
  connection_->send("Target.closeTarget", {{"targetId", target_id}}, {});
}

void ChromiumHost::set_up_page(Window& window, bool waiting) {
  const std::string& s = window.session;
  auto conn = connection_;
  auto check = [](const char* what) { return [what](Result<Json> r) { log_failure(what, r); }; };
  // In this order, all before the page runs: the binding and the script must
  // be in place for the first document.
  conn->send("Runtime.addBinding", {{"name", kInvokeBinding}}, s, check("Runtime.addBinding"));
  if (window.options.min_width > 0 || window.options.min_height > 0)
    conn->send("Runtime.addBinding", {{"name", kResizedBinding}}, s, check("Runtime.addBinding"));
  conn->send("Page.enable", Json::object(), s, check("Page.enable"));
  conn->send("Page.addScriptToEvaluateOnNewDocument",
             {{"source", page_script(options_.app_origin, window.options.min_width,
                                     window.options.min_height)},
              {"runImmediately", true}},
             s, check("Page.addScriptToEvaluateOnNewDocument"));
  auto ready = [this, target = window.target_id](Result<Json> r) {
    log_failure("prepare the page", r);
    loop_.post_event([this, target] { on_page_ready(target); });
  };
  if (waiting) {
    conn->send("Runtime.enable", Json::object(), s, check("Runtime.enable"));
    conn->send("Runtime.runIfWaitingForDebugger", Json::object(), s, ready);
  } else {
    conn->send("Runtime.enable", Json::object(), s, ready);
  }
}

void ChromiumHost::on_page_ready(const std::string& target_id) {
  Window* w = window_by_target(target_id);
  if (w == nullptr) return;
  w->ready = true;
  if (w->label != first_.label) return check_opening();
  // The window holds no document yet at times; its screen is read again
  // once its page runs.
  if (first_.width > 0 && first_.height > 0) fit_new_window(w->label, Fit::Sized, false);
  open_request_gate();
  // The browser starts loading the first page before any message of ours is
  // read, so that load may have gone out uninterrupted (and failed, since the
  // resolver knows no hosts) before interception and the invoke script were
  // in place. Loading it once more makes it come through the host.
  ask(
      "Page.navigate", {{"url", options_.app_origin + "/" + first_.page}}, w->session,
      [](Result<Json> r) {
        if (!r)
          log::warn(kArea, "load the first page: " + r.error().message);
        else if (r->contains("errorText"))
          log::warn(kArea, "load the first page: " + (*r)["errorText"].dump());
      },
      Connection::kDefaultTimeout);
}

void ChromiumHost::on_target_gone(const std::string& target_id) {
  unclaimed_.erase(target_id);
  auto [from, to] = on_gone_.equal_range(target_id);
  std::vector<std::function<void()>> waiting;
  for (auto it = from; it != to; ++it) waiting.push_back(std::move(it->second));
  on_gone_.erase(from, to);
  if (Window* w = window_by_target(target_id)) {
    std::string label = w->label;
    windows_.erase(label);
    log::debug(kArea, "the " + label + " window closed");
    if (closed_handler_) closed_handler_(label);
  }
  for (auto& done : waiting) done();
}

void ChromiumHost::on_binding_called(Window& window, const Json& params) {
  const std::string name = params.value("name", std::string());
  const Json& ctx = params.contains("executionContextId") ? params["executionContextId"] : Json();
  if (!ctx.is_number_integer()) return;
  long context = ctx.get<long>();
  if (!window.contexts.may_invoke(context)) {
    log::warn(kArea, "refused a call to the host from " + window.contexts.origin_of(context) +
                         " in the " + window.label + " window");
    return;
  }
  if (name == kResizedBinding) return keep_min_size(window.label);
  if (name != kInvokeBinding) return;

  Json call = Json::parse(params.value("payload", std::string()), nullptr, false);
  if (!call.is_object() || !call.contains("id") || !call["id"].is_number_integer() ||
      !call.contains("command") || !call["command"].is_string()) {
    log::warn(kArea, "skipped a malformed call from the " + window.label + " window");
    return;
  }
  long id = call["id"].get<long>();
  std::weak_ptr<Connection> weak = connection_;
  auto settled = std::make_shared<std::atomic<bool>>(false);
  InvokeReply reply = [weak, session = window.session, context, id, settled](
                          Result<OrderedJson> r) {
    if (settled->exchange(true)) return;
    auto conn = weak.lock();
    if (!conn) return;
    // An answer goes as its JSON text, read back on the page: the message
    // around it is sorted by key, the answer must keep its own order.
    Json args = Json::array(
        {{{"value", id}},
         {{"value", r.ok()}},
         {{"value", r.ok() ? r.value().dump(-1, ' ', false, OrderedJson::error_handler_t::replace)
                           : r.error().message}}});
    conn->send("Runtime.callFunctionOn",
               {{"functionDeclaration", settle_function()},
                {"executionContextId", context},
                {"arguments", args}},
               session, [](Result<Json> sent) {
                 // The page may have navigated away meanwhile; nobody waits.
                 if (!sent) log::debug(kArea, sent.error().message);
               });
  };
  if (!invoke_handler_) return reply(make_error("Lumevo cannot answer this request."));
  invoke_handler_(window.label, call["command"].get<std::string>(), call.value("args", Json()),
                  std::move(reply));
}

void ChromiumHost::schedule_picture(Window& window) {
  if (options_.pictures_dir.empty() || options_.headless != Headless::Yes) return;
  int generation = ++window.picture_generation;
  std::string label = window.label;
  loop_.post_after(kPictureDelay, [this, label, generation] { take_picture(label, generation); });
}

void ChromiumHost::take_picture(const std::string& label, int generation) {
  Window* w = window_by_label(label);
  if (w == nullptr || w->picture_generation != generation) return;  // not settled yet
  char number[16];
  std::snprintf(number, sizeof number, "%02d", ++pictures_taken_);
  auto path = options_.pictures_dir /
              (std::string(number) + "-" + label + "-" + page_name(w->url) + ".png");
  connection_->send("Page.captureScreenshot", {{"format", "png"}}, w->session,
                    [this, path, label](Result<Json> r) {
                      if (!r) return log_failure("picture", r);
                      std::string data = r->value("data", std::string());
                      workers_->submit([path, label, data] {
                        std::error_code ec;
                        std::filesystem::create_directories(path.parent_path(), ec);
                        std::ofstream out(path, std::ios::binary | std::ios::trunc);
                        out << base64_decode(data).value_or("");
                        if (!out)
                          return log::warn(kArea, "save a picture to " + path.string() + " failed");
                        log::info(kArea,
                                  "saved a picture of the " + label + " window: " + path.string());
                      });
                    });
}

}  // namespace lumevo::webview
