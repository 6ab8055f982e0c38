// Where a new window goes on the display it opens on: a window larger than
// the display's free area (what the taskbar and panels leave) would open
// with its edges and title bar out of reach on a small laptop screen.
#pragma once

#include <optional>

namespace lumevo::webview {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ScreenArea {
  Rect screen;
  Rect available;  // empty when the system does not tell; the whole screen is taken then
};

// The window's new bounds, or nothing when it fits as it is. A window that
// is too large in either direction is brought down to the free area, but not
// below its smallest size unless the screen itself is smaller, and centred
// on the free area (kept on the screen).
std::optional<Rect> fit_to_screen(const ScreenArea& area, const Rect& window, int min_width,
                                  int min_height);

}  // namespace lumevo::webview
