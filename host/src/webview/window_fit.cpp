#include "webview/window_fit.h"

#include <algorithm>

namespace lumevo::webview {
namespace {

// One direction: the size the window takes and where it starts.
struct Span {
  int start;
  int length;
};

Span fit_span(int screen_start, int screen_length, int free_start, int free_length, int length,
              int min_length) {
  int floor = std::min(min_length, screen_length);
  int taken = std::min(length, std::max(free_length, floor));
  int start = free_start + (free_length - taken) / 2;
  // A window held at its smallest size may overlap the taskbar, never leave the screen.
  start = std::max(screen_start, std::min(start, screen_start + screen_length - taken));
  return {start, taken};
}

}  // namespace

std::optional<Rect> fit_to_screen(const ScreenArea& area, const Rect& window, int min_width,
                                  int min_height) {
  const Rect& screen = area.screen;
  if (screen.width <= 0 || screen.height <= 0) return std::nullopt;
  Rect free = area.available.width > 0 && area.available.height > 0 ? area.available : screen;
  if (window.width <= free.width && window.height <= free.height) return std::nullopt;
  Span across = fit_span(screen.x, screen.width, free.x, free.width, window.width, min_width);
  Span down = fit_span(screen.y, screen.height, free.y, free.height, window.height, min_height);
  return Rect{across.start, down.start, across.length, down.length};
}

}  // namespace lumevo::webview
