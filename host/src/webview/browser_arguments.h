// The browser's command line and its profile's preferences: the same for
// every Chromium-family browser on every system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "webview/webview.h"

namespace lumevo::webview {

// Every flag the browser starts with, the first window's page last. The
// launcher adds its own (the DevTools pipe, the sandbox).
std::vector<std::string> browser_arguments(const Options& options,
                                           const std::filesystem::path& profile_dir,
                                           const std::string& first_url);

// Turns off the browser's password and autofill prompts in the profile,
// keeping whatever else the profile's preferences hold.
Result<void> write_profile_preferences(const std::filesystem::path& profile_dir);

}  // namespace lumevo::webview
