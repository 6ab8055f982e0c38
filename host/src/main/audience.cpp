#include "main/audience.h"

#include <optional>

#include "common/config.h"
#include "webview/window_options.h"

namespace lumevo {
namespace {

constexpr int kInset = 40;  // in from the projector's corner, before it fills it

std::optional<webview::Display> other_display(webview::Host& host) {
  auto main_display = host.display_of(config::kMainWindow.label);
  if (!main_display) return std::nullopt;  // the main window's display cannot be told
  auto all = host.displays();
  if (!all) return std::nullopt;
  for (const auto& d : *all)
    if (d.x != main_display->x || d.y != main_display->y) return d;
  return std::nullopt;
}

}  // namespace

Result<std::string> open_audience(webview::Host& host, bool force) {
  const char* label = config::kSlidesWindow.label;
  if (!host.has_window(config::kMainWindow.label)) return make_error("The main window is missing.");
  std::optional<webview::Display> display = other_display(host);
  if (!display && !force) return std::string();
  std::string word = display ? "projector" : "window";

  if (host.has_window(label)) {
    if (auto shown = host.show(label); !shown) return shown.error();
    return word;
  }
  if (auto created = host.create_window(webview::window_options(config::kSlidesWindow)); !created) {
    // A call just before this one made it: that one places it.
    if (!host.has_window(label)) return created.error();
    if (auto shown = host.show(label); !shown) return shown.error();
    return word;
  }
  if (display) {
    if (auto r = host.move(label, display->x + kInset, display->y + kInset); !r) return r.error();
    if (auto r = host.show(label); !r) return r.error();
    if (auto r = host.set_fullscreen(label, true); !r) return r.error();
  } else {
    if (auto r = host.center(label); !r) return r.error();
    if (auto r = host.show(label); !r) return r.error();
  }
  // The presenter's keys work in the main window; the slides window sends
  // its own keys over the page link.
  if (auto r = host.focus(config::kMainWindow.label); !r) return r.error();
  return word;
}

Result<void> close_audience(webview::Host& host) {
  const char* label = config::kSlidesWindow.label;
  if (!host.has_window(label)) return {};
  return host.destroy(label);
}

void add_audience_commands(CommandTable& table, webview::Host& host) {
  table.add(Command{"audience_open",
                    {{"force", ArgType::Boolean}},
                    RunOn::Worker,
                    [&host](const Json& args) -> Result<OrderedJson> {
                      auto word = open_audience(host, args.at("force").get<bool>());
                      if (!word) return word.error();
                      return OrderedJson(*word);
                    }});
  table.add(
      Command{"audience_close", {}, RunOn::Worker, [&host](const Json&) -> Result<OrderedJson> {
                if (auto r = close_audience(host); !r) return r.error();
                return OrderedJson();
              }});
}

}  // namespace lumevo
