// The capture commands on the command bridge: capture_take (a WebP picture of
// the main window's page), capture_list, capture_get and capture_delete.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "capture/capture_store.h"
#include "commands/commands.h"
#include "core/json.h"
#include "core/result.h"

namespace lumevo::capture {

// A DevTools method on the main window's page, answered within `limit`.
using PageCall = std::function<Result<Json>(const std::string& method, const Json& params,
                                            std::chrono::milliseconds limit)>;

inline constexpr std::string_view kCouldNotTake = "Lumevo could not take the picture.";
inline constexpr std::string_view kTooLarge =
    "This part of the window is too large to keep. Capture a smaller part.";
inline constexpr std::string_view kCannotRead = "The picture could not be read.";

struct Attempt {
  int quality;
  double scale;
};
// Quality goes down first, so the picture stays at the screen's own pixels
// whenever it can; only then is it drawn smaller.
inline constexpr Attempt kAttempts[] = {{82, 1.0},  {72, 1.0}, {62, 1.0}, {54, 1.0},
                                        {54, 0.85}, {50, 0.7}, {45, 0.55}};

struct CaptureServices {
  PageCall main_page;
  std::shared_ptr<CaptureStore> store;
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

// capture_take's work: `args` holds the optional clip and page. Answers the
// record the page reads, `ok` false with the teacher's sentence on failure.
OrderedJson take(const CaptureServices& services, const Json& args);

void add_capture_commands(CommandTable& table, CaptureServices services);

}  // namespace lumevo::capture
