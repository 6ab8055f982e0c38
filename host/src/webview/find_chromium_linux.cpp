#include <unistd.h>

#include <cstdlib>
#include <string>

#include "webview/chromium_launcher.h"

namespace lumevo {
namespace {

bool executable(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string list(path);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    if (!dir.empty() && executable(std::filesystem::path(dir) / name))
      return std::filesystem::path(dir) / name;
    start = end + 1;
  }
  return {};
}

}  // namespace

Result<std::filesystem::path> find_browser() {
  if (const char* chosen = std::getenv("LUMEVO_BROWSER"); chosen != nullptr && *chosen != '\0') {
    if (executable(chosen)) return std::filesystem::path(chosen);
    return make_error("Lumevo cannot start the web browser named by LUMEVO_BROWSER (" +
                      std::string(chosen) + "): check that it is installed and can be run.");
  }
  for (const char* name : {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable",
                           "microsoft-edge", "microsoft-edge-stable"}) {
    auto found = on_path(name);
    if (found.empty()) continue;
    // Debian's chromium command is a script that adds flags of its own from
    // /etc/chromium.d; the real program takes only ours.
    if (std::string(name).starts_with("chromium") && executable("/usr/lib/chromium/chromium"))
      return std::filesystem::path("/usr/lib/chromium/chromium");
    return found;
  }
  return make_error(
      "Lumevo needs the Chromium web browser to show its pages: install it with \"sudo apt "
      "install chromium\" and start Lumevo again.");
}

}  // namespace lumevo
