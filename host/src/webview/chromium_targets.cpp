// Tracking the browser's page targets: which window each one is, known by its
// label, from the moment it attaches until it goes away; pages the host did
// not open are closed. On the event loop.
#include "core/log.h"
#include "webview/chromium_host.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";

void log_failure(const char* what, const Result<Json>& r) {
  if (!r) log::warn(kArea, std::string(what) + ": " + r.error().message);
}

}  // namespace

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
  // The first window still shows the browser's empty start page, which needs
  // no invoke: running the script there would make the renderer set up
  // JavaScript before it asks for the launch page, and the first paint waits.
  conn->send("Page.addScriptToEvaluateOnNewDocument",
             {{"source", page_script(options_.app_origin, window.options.min_width,
                                     window.options.min_height)},
              {"runImmediately", window.label != first_.label}},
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
  if (window.label == first_.label) load_first_page();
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

}  // namespace lumevo::webview
