// The update commands on the command bridge: app_update_check,
// app_update_install, app_update_verify and app_update_progress.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "update/updater.h"

namespace lumevo::update {

inline constexpr std::string_view kUpToDate = "Lumevo is already up to date.";
inline constexpr std::string_view kNoNewer = "No newer version.";

// What installing needs besides the updater: putting the bundle in place,
// starting the watcher, and ending Lumevo. Each is a seam for the tests.
struct InstallSteps {
  // Puts the checked archive in place; `version` is the one it must hold.
  std::function<Result<void>(const Installation&, const std::filesystem::path& archive,
                             const std::string& version)>
      install = install_bundle_step;
  std::function<Result<void>(const ReleaseRef& fresh, const std::string& old_version)> hand_over;
  // Ends Lumevo with exit code 0 (the event loop's quit).
  std::function<void()> quit;
  // Asked to stop when Lumevo ends; installing waits on it after quit.
  std::stop_token stop;

  static Result<void> install_bundle_step(const Installation& running,
                                          const std::filesystem::path& archive,
                                          const std::string& version);
};

// This run's own command line (without the program), for the new version.
std::vector<std::string> own_arguments();

// The hand-over of a real run: the watcher started from this executable.
std::function<Result<void>(const ReleaseRef&, const std::string&)> watcher_hand_over(
    const Installation& installation);

void add_update_commands(CommandTable& table, std::shared_ptr<Updater> updater, InstallSteps steps);

}  // namespace lumevo::update
