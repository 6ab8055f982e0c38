// Window and display operations of the Chromium host. Each runs on the event
// loop; callers on other threads wait for it there.
#include "webview/chromium_host.h"

#include "common/log.h"

namespace lumevo::webview {
namespace {

constexpr auto kWindowLimit = std::chrono::seconds(15);

// getScreenDetails() lists the screens in the system's order. Positions and
// sizes are in the same pixels Browser.setWindowBounds takes.
constexpr const char* kScreensScript = R"JS((async () => {
  const details = await getScreenDetails();
  const screen = (s) => ({ x: s.left, y: s.top, width: s.width, height: s.height,
                           primary: !!s.isPrimary, label: s.label || '' });
  return details.screens.map(screen);
})())JS";

// The screen a window is on, from its own page. getScreenDetails() only when
// already allowed: asking would put a permission prompt in front of the
// teacher (and keep the answer waiting) on a page of another origin, such as
// the blank or error page a window holds before its first page comes.
// window.screen knows the free area too, but not always where the screen is.
constexpr const char* kWindowScreenScript = R"JS((async () => {
  const area = (s, left, top) => ({
    x: left, y: top, width: s.width, height: s.height,
    availX: s.availLeft ?? left, availY: s.availTop ?? top,
    availWidth: s.availWidth || 0, availHeight: s.availHeight || 0 });
  try {
    const allowed = await navigator.permissions.query({ name: 'window-management' });
    if (allowed.state === 'granted') {
      const s = (await getScreenDetails()).currentScreen;
      return area(s, s.left, s.top);
    }
  } catch (e) {}
  return area(screen, screen.left ?? screen.availLeft ?? 0, screen.top ?? screen.availTop ?? 0);
})())JS";

std::string exception_text(const Json& answer, const char* otherwise) {
  const Json ex = answer["exceptionDetails"];
  return ex.contains("exception")
             ? ex["exception"].value("description", ex.value("text", std::string()))
             : ex.value("text", std::string(otherwise));
}

}  // namespace

template <typename T>
Result<T> ChromiumHost::on_loop(std::function<Result<T>()> fn) {
  return loop_.run_and_wait<T>(std::move(fn), "Lumevo's windows are closing.");
}

Result<ChromiumHost::Window*> ChromiumHost::ready_window(std::string_view label) {
  Window* w = window_by_label(label);
  if (w == nullptr) return make_error("There is no window labelled " + std::string(label) + ".");
  return w;
}

template <typename T>
Result<T> ChromiumHost::on_window(std::string_view label, std::function<Result<T>(Window&)> fn) {
  return on_loop<T>([this, l = std::string(label), fn = std::move(fn)]() -> Result<T> {
    auto w = ready_window(l);
    if (!w) return w.error();
    return fn(**w);
  });
}

Result<ChromiumHost::Bounds> ChromiumHost::bounds_of(const Window& window) {
  auto r = connection_->call("Browser.getWindowForTarget", {{"targetId", window.target_id}});
  if (!r) return r.error();
  Bounds b;
  b.window_id = r->value("windowId", 0);
  const Json bounds = r->value("bounds", Json::object());
  b.left = bounds.value("left", 0);
  b.top = bounds.value("top", 0);
  b.width = bounds.value("width", 0);
  b.height = bounds.value("height", 0);
  b.state = bounds.value("windowState", std::string("normal"));
  return b;
}

Result<void> ChromiumHost::set_bounds(const Window& window, const Json& bounds) {
  auto current = bounds_of(window);
  if (!current) return current.error();
  // Position and size change only in the normal state.
  if (!bounds.contains("windowState") && current->state != "normal") {
    auto r = connection_->call("Browser.setWindowBounds",
                               {{"windowId", current->window_id},
                                {"bounds", {{"windowState", "normal"}}}});
    if (!r) return r.error();
  }
  auto r = connection_->call("Browser.setWindowBounds",
                             {{"windowId", current->window_id}, {"bounds", bounds}});
  if (!r) return r.error();
  return {};
}

Result<void> ChromiumHost::create_window(const WindowOptions& options) {
  return on_loop<void>([this, options]() -> Result<void> {
    if (window_by_label(options.label) != nullptr)
      return make_error("A window labelled " + options.label + " is already open.");
    // The new window is a popup of the first one, so it comes without tabs or
    // an address bar, like the first.
    Window* opener = window_by_label(first_.label);
    if (opener == nullptr || !opener->ready)
      return make_error("There is no window to open the " + options.label + " window from.");
    if (!opening_label_.empty()) return make_error("Another window is opening.");
    std::string url = options_.app_origin + "/" + options.page;
    // noopener: the new page starts as a document of its own. Without it the
    // page would reuse the global object of the popup's first blank document,
    // which never saw the invoke script, and the two windows talk by
    // broadcast messages anyway.
    std::string features = "popup,noopener,width=" + std::to_string(options.width) +
                           ",height=" + std::to_string(options.height);
    std::string expression = "(window.open(" + Json(url).dump() + ", " + Json(options.label).dump() +
                             ", " + Json(features).dump() + "), true)";
    opening_label_ = options.label;
    // window.open does not return until the new page, which waits for us
    // like every new page, has been let go: answer and page come together.
    auto answer = std::make_shared<std::optional<Result<Json>>>();
    connection_->send("Runtime.evaluate",
                      {{"expression", expression}, {"userGesture", true}, {"returnByValue", true}},
                      opener->session, [this, answer](Result<Json> r) {
                        loop_.post_event([answer, r = std::move(r)] { *answer = r; });
                      });
    std::string label = options.label;
    bool opened = loop_.pump_events_until(
        [this, &label, answer] {
          if (answer->has_value() && (!**answer || !(***answer)["result"].value("value", false)))
            return true;  // refused
          // Ready, and its page committed: the callers' next steps act on it.
          const Window* w = window_by_label(label);
          return w != nullptr && w->ready && w->url.starts_with(options_.app_origin);
        },
        std::chrono::steady_clock::now() + kWindowLimit);
    if (answer->has_value() && !**answer) {
      if (opening_label_ == label) opening_label_.clear();
      return (*answer)->error();
    }
    if (window_by_label(label) == nullptr) {
      if (opening_label_ == label) opening_label_.clear();
      return make_error(opened ? "The browser refused to open the " + label + " window."
                               : "The " + label + " window did not open in time.");
    }
    if (!opened) return make_error("The " + label + " window did not open in time.");
    Window* w = window_by_label(label);
    w->options = options;
    w->fit_pending = fit_new_window(*w, Fit::AsItCame, false);
    return {};
  });
}

bool ChromiumHost::has_window(std::string_view label) {
  std::string l(label);
  auto r = on_loop<bool>([this, l]() -> Result<bool> { return window_by_label(l) != nullptr; });
  return r && *r;
}

Result<void> ChromiumHost::show(std::string_view label) {
  return on_window<void>(label, [this](Window& w) -> Result<void> {
    auto b = bounds_of(w);
    if (!b) return b.error();
    if (b->state == "minimized")
      return set_bounds(w, {{"windowState", "normal"}});
    return {};
  });
}

Result<void> ChromiumHost::center(std::string_view label) {
  return on_window<void>(label, [this, l = std::string(label)](Window& w) -> Result<void> {
    auto b = bounds_of(w);
    if (!b) return b.error();
    auto d = display_of(l);
    if (!d) return d.error();
    int left = d->x + (d->width - b->width) / 2;
    int top = d->y + (d->height - b->height) / 2;
    return set_bounds(w, {{"left", std::max(left, d->x)}, {"top", std::max(top, d->y)}});
  });
}

Result<void> ChromiumHost::move(std::string_view label, int x, int y) {
  return on_window<void>(label, [this, x, y](Window& w) -> Result<void> {
    return set_bounds(w, {{"left", x}, {"top", y}});
  });
}

Result<void> ChromiumHost::set_fullscreen(std::string_view label, bool fullscreen) {
  return on_window<void>(label, [this, fullscreen](Window& w) -> Result<void> {
    return set_bounds(w, {{"windowState", fullscreen ? "fullscreen" : "normal"}});
  });
}

Result<void> ChromiumHost::focus(std::string_view label) {
  return on_window<void>(label, [this](Window& w) -> Result<void> {
    auto r = connection_->call("Target.activateTarget", {{"targetId", w.target_id}});
    if (!r) return r.error();
    return {};
  });
}

Result<void> ChromiumHost::destroy(std::string_view label) {
  return on_window<void>(label, [this, l = std::string(label)](Window& w) -> Result<void> {
    auto r = connection_->call("Target.closeTarget", {{"targetId", w.target_id}});
    if (!r) return r.error();
    // Done when the browser says the target is gone, so that a window opened
    // next under the same label cannot meet this one.
    bool gone = loop_.pump_events_until([this, &l] { return window_by_label(l) == nullptr; },
                                        std::chrono::steady_clock::now() + kWindowLimit);
    if (!gone) return make_error("The " + l + " window did not close.");
    return {};
  });
}

Result<std::vector<Display>> ChromiumHost::read_displays() {
  Window* main = window_by_label(first_.label);
  if (main == nullptr) return make_error("The main window is missing.");
  auto r = connection_->call("Runtime.evaluate",
                             {{"expression", kScreensScript},
                              {"awaitPromise", true},
                              {"returnByValue", true},
                              {"userGesture", true}},
                             main->session);
  if (!r) return r.error();
  if (r->contains("exceptionDetails"))
    return make_error(exception_text(*r, "the screens could not be read"));
  std::vector<Display> out;
  for (const auto& s : (*r)["result"].value("value", Json::array())) {
    Display d;
    d.x = s.value("x", 0);
    d.y = s.value("y", 0);
    d.width = s.value("width", 0);
    d.height = s.value("height", 0);
    d.primary = s.value("primary", false);
    d.label = s.value("label", std::string());
    out.push_back(d);
  }
  return out;
}

Result<ScreenArea> ChromiumHost::screen_of(const Window& window) {
  auto r = connection_->call("Runtime.evaluate",
                             {{"expression", kWindowScreenScript},
                              {"awaitPromise", true},
                              {"returnByValue", true}},
                             window.session);
  if (!r) return r.error();
  if (r->contains("exceptionDetails"))
    return make_error(exception_text(*r, "the screen could not be read"));
  const Json s = (*r)["result"].value("value", Json::object());
  ScreenArea area;
  area.screen = {s.value("x", 0), s.value("y", 0), s.value("width", 0), s.value("height", 0)};
  area.available = {s.value("availX", 0), s.value("availY", 0), s.value("availWidth", 0),
                    s.value("availHeight", 0)};
  if (area.screen.width <= 0 || area.screen.height <= 0)
    return make_error("the screen of the " + window.label + " window has no size");
  return area;
}

ChromiumHost::Fit ChromiumHost::fit_new_window(Window& window, Fit how, bool last_try) {
  auto b = bounds_of(window);
  if (!b) {
    log::warn("webview", "size the " + window.label + " window: " + b.error().message);
    return Fit::Done;  // no later try would find it either
  }
  const bool sized = how == Fit::Sized;
  Rect wanted{b->left, b->top, sized ? window.options.width : b->width,
              sized ? window.options.height : b->height};
  Json bounds;
  if (sized) bounds = {{"width", wanted.width}, {"height", wanted.height}};
  auto screen = screen_of(window);
  if (!screen) {
    // Sizing it now could show a window larger than the screen for a moment.
    if (!last_try) return how;
    log::warn("webview", "the screen of the " + window.label + " window: " + screen.error().message);
  } else if (auto fitted = fit_to_screen(*screen, wanted, window.options.min_width,
                                         window.options.min_height)) {
    bounds = {{"left", fitted->x}, {"top", fitted->y}, {"width", fitted->width},
              {"height", fitted->height}};
    log::info("webview", "the " + window.label + " window is " + std::to_string(fitted->width) +
                             "x" + std::to_string(fitted->height) + " to fit its screen");
  }
  if (!bounds.is_null())
    if (auto r = set_bounds(window, bounds); !r)
      log::warn("webview", "size the " + window.label + " window: " + r.error().message);
  return Fit::Done;
}

Result<std::vector<Display>> ChromiumHost::displays() {
  return on_loop<std::vector<Display>>([this] { return read_displays(); });
}

Result<Display> ChromiumHost::display_of(std::string_view label) {
  return on_window<Display>(label, [this, l = std::string(label)](Window& w) -> Result<Display> {
    auto b = bounds_of(w);
    if (!b) return b.error();
    auto all = read_displays();
    if (!all) return all.error();
    // The display that holds most of the window.
    const Display* best = nullptr;
    long best_area = 0;
    for (const auto& d : *all) {
      long wide = std::min(b->left + b->width, d.x + d.width) - std::max(b->left, d.x);
      long high = std::min(b->top + b->height, d.y + d.height) - std::max(b->top, d.y);
      long area = wide > 0 && high > 0 ? wide * high : 0;
      if (area > best_area) {
        best_area = area;
        best = &d;
      }
    }
    if (best == nullptr) return make_error("The display of the " + l + " window cannot be told.");
    return *best;
  });
}

Result<Json> ChromiumHost::call(std::string_view label, const std::string& method,
                                const Json& params) {
  auto session =
      on_window<std::string>(label, [](Window& w) -> Result<std::string> { return w.session; });
  if (!session) return session.error();
  // Long calls (a picture, a PDF) wait here, not on the event loop.
  return connection_->call(method, params, *session);
}

void ChromiumHost::keep_min_size(Window& window) {
  auto b = bounds_of(window);
  if (!b || b->state != "normal") return;
  int min_width = window.options.min_width;
  int min_height = window.options.min_height;
  if (b->width < min_width || b->height < min_height) {
    // On a screen smaller than that, the window is as large as the screen.
    if (auto screen = screen_of(window)) {
      min_width = std::min(min_width, screen->screen.width);
      min_height = std::min(min_height, screen->screen.height);
    }
  }
  int width = std::max(b->width, min_width);
  int height = std::max(b->height, min_height);
  if (width == b->width && height == b->height) return;
  // Chromium has no smallest size for a window: put it back once the
  // teacher lets go of the edge.
  if (auto r = set_bounds(window, {{"width", width}, {"height", height}}); !r)
    log::warn("webview", "keep the " + window.label + " window's size: " + r.error().message);
}

}  // namespace lumevo::webview
