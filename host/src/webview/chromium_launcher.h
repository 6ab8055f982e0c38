// Finding and starting the machine's Chromium-family browser, the platform
// side of webview::BrowserLauncher. The browser runs in a process group of its
// own that never outlives Lumevo, with the DevTools pipe as its fds 3 and 4,
// and its profile folder is locked so that a second Lumevo never shares it.
#pragma once

#include <filesystem>
#include <memory>

#include "core/result.h"
#include "webview/browser_launcher.h"

namespace lumevo {

// The browser to run: LUMEVO_BROWSER when set, else the first of chromium,
// google-chrome, microsoft-edge found on the PATH. The error is one sentence
// for the teacher that says how to install one.
Result<std::filesystem::path> find_browser();

// Starts `browser`; each launch adds the DevTools pipe flag after the
// arguments it is given.
std::unique_ptr<webview::BrowserLauncher> make_chromium_launcher(std::filesystem::path browser);

}  // namespace lumevo
