// The command line of lumevo.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "webview/webview.h"

namespace lumevo {

struct StartOptions {
  webview::Headless headless = webview::Headless::No;
  std::vector<webview::ScreenSize> screens;
  std::optional<std::filesystem::path> data_dir;
  int remote_debugging_port = 0;
  std::filesystem::path pictures_dir;
  // As given, for the Lumevo already running on the data folder.
  std::vector<std::string> command_line;
};

// `has_display`: whether the session has a display to show windows on;
// without one Lumevo runs headless.
Result<StartOptions> parse_options(const std::vector<std::string>& args, bool has_display);

std::string usage();

}  // namespace lumevo
