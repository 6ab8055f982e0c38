// lumevo: lesson presentations and handouts for the DepEd TechPro Hospitality
// and Tourism electives.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "common/config.h"
#include "main/options.h"
#include "main/startup.h"
#include "platform/desktop_dialog.h"
#include "update/bundle_switch.h"

namespace {

lumevo::RunEnd run(const lumevo::StartOptions& options) {
  try {
    return lumevo::run_lumevo(options);
  } catch (const std::exception& e) {
    // Everything Lumevo started is gone by now; what is left is to say why.
    std::string text = std::string("error while running Lumevo: ") + e.what();
    std::fprintf(stderr, "%s\n", text.c_str());
    return {1, std::move(text)};
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Started by an update to see the new version up, or put the old one back.
  if (!args.empty() && args[0] == lumevo::update::kWatchFlag)
    return lumevo::update::run_watcher({args.begin() + 1, args.end()});
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  auto options = lumevo::parse_options(args, set("DISPLAY") || set("WAYLAND_DISPLAY"));
  if (!options) {
    std::fprintf(stderr, "lumevo: %s\n%s", options.error().message.c_str(),
                 lumevo::usage().c_str());
    return 2;
  }
  options->command_line = args;
  if (options->data_dir) ::setenv("LUMEVO_DATA_DIR", options->data_dir->c_str(), 1);
  const lumevo::RunEnd end = run(*options);
  // Started from the desktop's menu, standard error reaches no one: the
  // teacher sees the desktop's dialog. A headless run has no one to show it to.
  if (!end.failure.empty() && options->headless == lumevo::webview::Headless::No)
    lumevo::show_error_dialog(lumevo::config::kProductName, end.failure);
  return end.exit_code;
}
