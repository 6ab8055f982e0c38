#include "webview/window_fit.h"

#include <gtest/gtest.h>

namespace lumevo::webview {
namespace {

std::optional<Rect> fit(Rect screen, Rect free, Rect window, int min_width = 1100,
                        int min_height = 680) {
  return fit_to_screen({screen, free}, window, min_width, min_height);
}

void expect_rect(const std::optional<Rect>& got, Rect want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, want.x);
  EXPECT_EQ(got->y, want.y);
  EXPECT_EQ(got->width, want.width);
  EXPECT_EQ(got->height, want.height);
}

TEST(WindowFit, ATooLargeWindowTakesTheFreeAreaCentredAndAFittingOneStaysAsItIs) {
  // A school laptop, no panel known: the whole screen.
  expect_rect(fit({0, 0, 1366, 768}, {}, {10, 10, 1440, 900}), {0, 0, 1366, 768});
  // A taskbar along the bottom; only the height is too large.
  expect_rect(fit({0, 0, 1366, 768}, {0, 0, 1366, 728}, {30, 20, 1280, 760}, 0, 0),
              {43, 0, 1280, 728});
  // A second screen to the right, with a panel along its top.
  expect_rect(fit({1600, 0, 1366, 768}, {1600, 32, 1366, 736}, {1610, 10, 1440, 900}),
              {1600, 32, 1366, 736});
  EXPECT_FALSE(fit({0, 0, 1600, 900}, {0, 0, 1600, 900}, {10, 10, 1440, 900}).has_value());
  EXPECT_FALSE(fit({0, 0, 1366, 768}, {0, 0, 1366, 728}, {5, 5, 1366, 728}).has_value());
}

TEST(WindowFit, TheSmallestSizeHoldsUnlessTheScreenIsSmallerStill) {
  // The free area is below the smallest height, the screen is not: the
  // window keeps 680 and stays on the screen.
  expect_rect(fit({0, 0, 1280, 700}, {0, 0, 1280, 660}, {0, 0, 1440, 900}), {0, 0, 1280, 680});
  expect_rect(fit({0, 0, 1280, 700}, {0, 40, 1280, 660}, {0, 0, 1440, 900}), {0, 20, 1280, 680});
  // A screen smaller than the smallest size: the window is the screen.
  expect_rect(fit({0, 0, 1024, 600}, {0, 0, 1024, 560}, {0, 0, 1440, 900}), {0, 0, 1024, 600});
}

}  // namespace
}  // namespace lumevo::webview
