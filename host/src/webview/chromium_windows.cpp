// Window and display operations of the Chromium host. Each runs on the event
// loop; callers on other threads wait for it there.
#include "core/log.h"
#include "webview/chromium_host.h"

namespace lumevo::webview {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// A window appearing or going away.
constexpr milliseconds kWindowLimit = 15s;
// What the browser answers itself: window bounds, focus, closing a page.
constexpr milliseconds kBrowserLimit = 5s;
// What a page's script answers: a page busy with a long script, or showing
// an alert, must not hold a window operation for long.
constexpr milliseconds kPageLimit = 2s;
// A caller's whole operation, each of its steps limited as above.
constexpr milliseconds kOperationLimit = 20s;
constexpr milliseconds kCreateLimit = 35s;
constexpr const char* kClosing = "Lumevo's windows are closing.";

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
Result<T> ChromiumHost::on_loop(std::function<void(Settle<T>)> start, milliseconds limit) {
  return loop_.run_and_wait<T>(std::move(start), kClosing,
                               "The browser did not answer the window operation in time.", limit);
}

template <typename T>
Result<T> ChromiumHost::on_window(std::string_view label,
                                  std::function<void(Window&, Settle<T>)> fn, milliseconds limit) {
  return on_loop<T>(
      [this, l = std::string(label), fn = std::move(fn)](Settle<T> settle) {
        Window* w = window_by_label(l);
        if (w == nullptr) return settle(make_error("There is no window labelled " + l + "."));
        fn(*w, std::move(settle));
      },
      limit);
}

void ChromiumHost::bounds_of(const std::string& target_id,
                             std::function<void(Result<Bounds>)> then) {
  ask(
      "Browser.getWindowForTarget", {{"targetId", target_id}}, {},
      [then](Result<Json> r) {
        if (!r) return then(r.error());
        Bounds b;
        b.window_id = r->value("windowId", 0);
        const Json bounds = r->value("bounds", Json::object());
        b.left = bounds.value("left", 0);
        b.top = bounds.value("top", 0);
        b.width = bounds.value("width", 0);
        b.height = bounds.value("height", 0);
        b.state = bounds.value("windowState", std::string("normal"));
        then(b);
      },
      kBrowserLimit);
}

void ChromiumHost::set_bounds(const std::string& target_id, const Json& bounds, Settle<void> then) {
  bounds_of(target_id, [this, bounds, then](Result<Bounds> current) {
    if (!current) return then(current.error());
    const int id = current->window_id;
    auto apply = [this, id, bounds, then] {
      ask(
          "Browser.setWindowBounds", {{"windowId", id}, {"bounds", bounds}}, {},
          [then](Result<Json> r) { r ? then({}) : then(r.error()); }, kBrowserLimit);
    };
    // Position and size change only in the normal state.
    if (bounds.contains("windowState") || current->state == "normal") return apply();
    ask(
        "Browser.setWindowBounds", {{"windowId", id}, {"bounds", {{"windowState", "normal"}}}}, {},
        [apply, then](Result<Json> r) { r ? apply() : then(r.error()); }, kBrowserLimit);
  });
}

Result<void> ChromiumHost::create_window(const WindowOptions& options) {
  return on_loop<void>(
      [this, options](Settle<void> settle) {
        if (window_by_label(options.label) != nullptr)
          return settle(make_error("A window labelled " + options.label + " is already open."));
        if (opening_ && opening_->options.label == options.label) {
          // A second quick call: it learns the first one's outcome.
          opening_->also.push_back(std::move(settle));
          return;
        }
        if (opening_) return settle(make_error("Another window is opening."));
        // The new window is a popup of the first one, so it comes without
        // tabs or an address bar, like the first.
        Window* opener = window_by_label(first_.label);
        if (opener == nullptr || !opener->ready)
          return settle(
              make_error("There is no window to open the " + options.label + " window from."));
        std::string url = options_.app_origin + "/" + options.page;
        // noopener: the new page starts as a document of its own. Without it
        // the page would reuse the global object of the popup's first blank
        // document, which never saw the invoke script, and the two windows
        // talk by broadcast messages anyway.
        std::string features = "popup,noopener,width=" + std::to_string(options.width) +
                               ",height=" + std::to_string(options.height);
        std::string expression = "(window.open(" + Json(url).dump() + ", " +
                                 Json(options.label).dump() + ", " + Json(features).dump() +
                                 "), true)";
        const int serial = ++openings_;
        opening_ = Opening{serial, options, url, std::move(settle), {}, false};
        // The answer comes once the new page, which waits for us like every
        // new page, has been let go; the window is done when its page has
        // come and it fits its screen (check_opening).
        ask(
            "Runtime.evaluate",
            {{"expression", expression}, {"userGesture", true}, {"returnByValue", true}},
            opener->session,
            [this, serial, label = options.label](Result<Json> r) {
              if (!r) return end_opening(serial, r.error());
              if (r->contains("exceptionDetails"))
                return end_opening(serial, make_error(exception_text(*r, "window.open failed")));
              if (!(*r)["result"].value("value", false))
                end_opening(serial,
                            make_error("The browser refused to open the " + label + " window."));
            },
            kBrowserLimit);
        loop_.post_after(kWindowLimit, [this, serial, label = options.label] {
          if (opening_ && opening_->serial == serial && !opening_->fitting)
            end_opening(serial, make_error("The " + label + " window did not open in time."));
        });
      },
      kCreateLimit);
}

void ChromiumHost::check_opening() {
  if (!opening_ || opening_->fitting) return;
  const std::string label = opening_->options.label;
  const Window* w = window_by_label(label);
  // Ready, and its page committed: the callers' next steps act on it.
  if (w == nullptr || !w->ready || !w->url.starts_with(options_.app_origin)) return;
  opening_->fitting = true;
  fit_new_window(label, Fit::AsItCame, false,
                 [this, serial = opening_->serial] { end_opening(serial, {}); });
}

void ChromiumHost::end_opening(int serial, Result<void> outcome) {
  if (!opening_ || opening_->serial != serial) return;
  Opening done = std::move(*opening_);
  opening_.reset();
  // Popups of the page that came meanwhile.
  std::vector<std::pair<std::string, std::string>> strays;
  for (const auto& [target, w] : unclaimed_) strays.emplace_back(target, w.url);
  unclaimed_.clear();
  for (const auto& [target, url] : strays) close_stray(target, url);
  for (auto& also : done.also)
    also(outcome ? make_error("A window labelled " + done.options.label + " is already open.")
                 : outcome);
  done.settle(std::move(outcome));
}

bool ChromiumHost::has_window(std::string_view label) {
  auto r = on_loop<bool>([this, l = std::string(label)](
                             Settle<bool> settle) { settle(window_by_label(l) != nullptr); },
                         kOperationLimit);
  return r && *r;
}

Result<void> ChromiumHost::show(std::string_view label) {
  return on_window<void>(
      label,
      [this](Window& w, Settle<void> settle) {
        bounds_of(w.target_id, [this, target = w.target_id, settle](Result<Bounds> b) {
          if (!b) return settle(b.error());
          if (b->state == "minimized")
            return set_bounds(target, {{"windowState", "normal"}}, settle);
          settle({});
        });
      },
      kOperationLimit);
}

Result<void> ChromiumHost::center(std::string_view label) {
  return on_window<void>(
      label,
      [this](Window& w, Settle<void> settle) {
        bounds_of(
            w.target_id, [this, target = w.target_id, label = w.label, settle](Result<Bounds> b) {
              if (!b) return settle(b.error());
              locate(label, [this, target, b = *b, settle](Result<Display> d) {
                if (!d) return settle(d.error());
                int left = d->x + (d->width - b.width) / 2;
                int top = d->y + (d->height - b.height) / 2;
                set_bounds(target, {{"left", std::max(left, d->x)}, {"top", std::max(top, d->y)}},
                           settle);
              });
            });
      },
      kOperationLimit);
}

Result<void> ChromiumHost::move(std::string_view label, int x, int y) {
  return on_window<void>(
      label,
      [this, x, y](Window& w, Settle<void> settle) {
        set_bounds(w.target_id, {{"left", x}, {"top", y}}, settle);
      },
      kOperationLimit);
}

Result<void> ChromiumHost::set_fullscreen(std::string_view label, bool fullscreen) {
  return on_window<void>(
      label,
      [this, fullscreen](Window& w, Settle<void> settle) {
        set_bounds(w.target_id, {{"windowState", fullscreen ? "fullscreen" : "normal"}}, settle);
      },
      kOperationLimit);
}

Result<void> ChromiumHost::focus(std::string_view label) {
  return on_window<void>(
      label,
      [this](Window& w, Settle<void> settle) {
        ask(
            "Target.activateTarget", {{"targetId", w.target_id}}, {},
            [settle](Result<Json> r) { r ? settle({}) : settle(r.error()); }, kBrowserLimit);
      },
      kOperationLimit);
}

Result<void> ChromiumHost::destroy(std::string_view label) {
  auto outcome = on_window<void>(
      label,
      [this](Window& w, Settle<void> settle) {
        // Done when the browser says the target is gone, so that a window
        // opened next under the same label cannot meet this one.
        on_gone_.emplace(w.target_id, [settle] { settle({}); });
        // A page busy with a script would hold its closing up.
        ask(
            "Runtime.terminateExecution", Json::object(), w.session, [](Result<Json>) {},
            kBrowserLimit);
        ask(
            "Target.closeTarget", {{"targetId", w.target_id}}, {},
            [settle](Result<Json> r) {
              if (!r) settle(r.error());
            },
            kBrowserLimit);
      },
      kWindowLimit);
  if (!outcome && outcome.error().message.starts_with("The browser did not answer"))
    return make_error("The " + std::string(label) + " window did not close.");
  return outcome;
}

void ChromiumHost::read_displays(std::function<void(Result<std::vector<Display>>)> then) {
  // getScreenDetails() would ask the teacher while the permission is not in place.
  if (!permission_settled_) {
    after_permission_.push_back([this, then] { read_displays(then); });
    return;
  }
  Window* main = window_by_label(first_.label);
  if (main == nullptr) return then(make_error("The main window is missing."));
  ask(
      "Runtime.evaluate",
      {{"expression", kScreensScript},
       {"awaitPromise", true},
       {"returnByValue", true},
       {"userGesture", true}},
      main->session,
      [this, then](Result<Json> r) {
        Result<std::vector<Display>> read = std::vector<Display>();
        if (!r)
          read = r.error();
        else if (r->contains("exceptionDetails"))
          read = make_error(exception_text(*r, "the screens could not be read"));
        else
          for (const auto& s : (*r)["result"].value("value", Json::array())) {
            Display d;
            d.x = s.value("x", 0);
            d.y = s.value("y", 0);
            d.width = s.value("width", 0);
            d.height = s.value("height", 0);
            d.primary = s.value("primary", false);
            d.label = s.value("label", std::string());
            read->push_back(d);
          }
        if (read) {
          last_displays_ = *read;
        } else if (!last_displays_.empty()) {
          // The main page is busy or shows an alert: the screens it told
          // last are better than none.
          log::info("webview", "the screens as last read: " + read.error().message);
          read = last_displays_;
        }
        then(std::move(read));
      },
      kPageLimit);
}

void ChromiumHost::locate(const std::string& label, std::function<void(Result<Display>)> then) {
  Window* w = window_by_label(label);
  if (w == nullptr) return then(make_error("There is no window labelled " + label + "."));
  bounds_of(w->target_id, [this, label, then](Result<Bounds> b) {
    if (!b) return then(b.error());
    read_displays([label, b = *b, then](Result<std::vector<Display>> all) {
      if (!all) return then(all.error());
      // The display that holds most of the window.
      const Display* best = nullptr;
      long best_area = 0;
      for (const auto& d : *all) {
        long wide = std::min(b.left + b.width, d.x + d.width) - std::max(b.left, d.x);
        long high = std::min(b.top + b.height, d.y + d.height) - std::max(b.top, d.y);
        long area = wide > 0 && high > 0 ? wide * high : 0;
        if (area > best_area) {
          best_area = area;
          best = &d;
        }
      }
      if (best == nullptr)
        return then(make_error("The display of the " + label + " window cannot be told."));
      then(*best);
    });
  });
}

void ChromiumHost::screen_of(const Window& window, std::function<void(Result<ScreenArea>)> then) {
  ask(
      "Runtime.evaluate",
      {{"expression", kWindowScreenScript}, {"awaitPromise", true}, {"returnByValue", true}},
      window.session,
      [label = window.label, then](Result<Json> r) {
        if (!r) return then(r.error());
        if (r->contains("exceptionDetails"))
          return then(make_error(exception_text(*r, "the screen could not be read")));
        const Json s = (*r)["result"].value("value", Json::object());
        ScreenArea area;
        area.screen = {s.value("x", 0), s.value("y", 0), s.value("width", 0), s.value("height", 0)};
        area.available = {s.value("availX", 0), s.value("availY", 0), s.value("availWidth", 0),
                          s.value("availHeight", 0)};
        if (area.screen.width <= 0 || area.screen.height <= 0)
          return then(make_error("the screen of the " + label + " window has no size"));
        then(area);
      },
      kPageLimit);
}

void ChromiumHost::fit_new_window(const std::string& label, Fit how, bool last_try,
                                  std::function<void()> done) {
  Window* window = window_by_label(label);
  if (window == nullptr) {
    if (done) done();
    return;
  }
  window->fitting = true;
  window->page_ran = false;
  auto finish = [this, label, done](Fit still) {
    if (Window* fitted = window_by_label(label)) {
      fitted->fitting = false;
      fitted->fit_pending = still;
    }
    if (done) done();
  };
  bounds_of(window->target_id, [this, label, how, last_try, done, finish](Result<Bounds> b) {
    Window* found = window_by_label(label);
    if (found == nullptr) return finish(Fit::Done);
    if (!b) {
      log::warn("webview", "size the " + label + " window: " + b.error().message);
      return finish(Fit::Done);  // no later try would find it either
    }
    screen_of(*found, [this, label, how, last_try, done, finish,
                       b = *b](Result<ScreenArea> screen) {
      Window* w = window_by_label(label);
      if (w == nullptr) return finish(Fit::Done);
      const bool sized = how == Fit::Sized;
      if (!screen && !last_try) {
        // Its page started while the screen was asked for: that was the
        // chance to wait for, so try once more now.
        if (w->page_ran) {
          w->fitting = false;
          return fit_new_window(label, how, true, done);
        }
        // Sizing it now could show a window larger than the screen for a moment.
        return finish(how);
      }
      Rect wanted{b.left, b.top, sized ? w->options.width : b.width,
                  sized ? w->options.height : b.height};
      Json bounds;
      if (sized) bounds = {{"width", wanted.width}, {"height", wanted.height}};
      if (!screen) {
        log::warn("webview", "the screen of the " + label + " window: " + screen.error().message);
      } else if (auto fitted =
                     fit_to_screen(*screen, wanted, w->options.min_width, w->options.min_height)) {
        bounds = {{"left", fitted->x},
                  {"top", fitted->y},
                  {"width", fitted->width},
                  {"height", fitted->height}};
        log::info("webview", "the " + label + " window is " + std::to_string(fitted->width) + "x" +
                                 std::to_string(fitted->height) + " to fit its screen");
      }
      if (bounds.is_null()) return finish(Fit::Done);
      set_bounds(w->target_id, bounds, [label, finish](Result<void> r) {
        if (!r) log::warn("webview", "size the " + label + " window: " + r.error().message);
        finish(Fit::Done);
      });
    });
  });
}

Result<std::vector<Display>> ChromiumHost::displays() {
  return on_loop<std::vector<Display>>(
      [this](Settle<std::vector<Display>> settle) { read_displays(settle); }, kOperationLimit);
}

Result<Display> ChromiumHost::display_of(std::string_view label) {
  return on_loop<Display>(
      [this, l = std::string(label)](Settle<Display> settle) { locate(l, settle); },
      kOperationLimit);
}

Result<Json> ChromiumHost::call(std::string_view label, const std::string& method,
                                const Json& params, std::chrono::milliseconds limit) {
  auto session = on_window<std::string>(
      label, [](Window& w, Settle<std::string> settle) { settle(w.session); }, kOperationLimit);
  if (!session) return session.error();
  // Long calls (a picture, a PDF) wait here, not on the event loop.
  return connection_->call(method, params, *session, limit);
}

void ChromiumHost::keep_min_size(const std::string& label) {
  Window* window = window_by_label(label);
  if (window == nullptr) return;
  // A drag sends a stream of these: one at a time, and one more at the end
  // for whatever came meanwhile.
  if (window->resizing) {
    window->resized_again = true;
    return;
  }
  window->resizing = true;
  auto finish = [this, label] {
    Window* done = window_by_label(label);
    if (done == nullptr) return;
    done->resizing = false;
    if (std::exchange(done->resized_again, false)) keep_min_size(label);
  };
  bounds_of(window->target_id, [this, label, finish](Result<Bounds> b) {
    Window* w = window_by_label(label);
    if (w == nullptr || !b || b->state != "normal") return finish();
    auto restore = [this, label, finish, b = *b](int min_width, int min_height) {
      Window* small = window_by_label(label);
      int width = std::max(b.width, min_width);
      int height = std::max(b.height, min_height);
      if (small == nullptr || (width == b.width && height == b.height)) return finish();
      // Chromium has no smallest size for a window: put it back once the
      // teacher lets go of the edge.
      set_bounds(small->target_id, {{"width", width}, {"height", height}},
                 [label, finish](Result<void> r) {
                   if (!r)
                     log::warn("webview",
                               "keep the " + label + " window's size: " + r.error().message);
                   finish();
                 });
    };
    const int min_width = w->options.min_width, min_height = w->options.min_height;
    if (b->width >= min_width && b->height >= min_height) return finish();
    // On a screen smaller than that, the window is as large as the screen.
    screen_of(*w, [restore, min_width, min_height](Result<ScreenArea> screen) {
      if (!screen) return restore(min_width, min_height);
      restore(std::min(min_width, screen->screen.width),
              std::min(min_height, screen->screen.height));
    });
  });
}

}  // namespace lumevo::webview
