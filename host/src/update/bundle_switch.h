// Putting a checked release in place of a per-user bundle, and the watcher
// that proves the new version starts. The running (old) Lumevo installs the
// bundle with its own install.sh, which switches the `current` link and keeps
// the old version as `previous`; then it starts the watcher from its own,
// known-good executable and ends. The watcher waits until the old process is
// gone, starts the new version and waits for its started mark: when the mark
// comes, versions beyond current and previous are removed; when the new
// version ends first or is not up within the limit, `current` is switched back,
// the failed version is recorded and removed, and the old version is opened.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "update/installation.h"
#include "update/refused_releases.h"

namespace lumevo::update {

// The first argument that makes lumevo run as the watcher.
inline constexpr std::string_view kWatchFlag = "--update-watch";

// How long a new version has to show its launch page before it is rolled back.
inline constexpr std::chrono::seconds kStartLimit{60};

// Unpacks `archive` (a checked bundle) with the running version's install.sh,
// which refuses a bundle whose VERSION is not `version`, the one offered and
// signed. Errors carry install.sh's own last words.
Result<void> install_bundle(const Installation& running, const std::filesystem::path& archive,
                            const std::string& version);

// Switches `current` (or `previous`) under `root` to `version` by renaming a
// new link over the old one, so a start at any moment finds one or the other.
Result<void> switch_link(const std::filesystem::path& root, std::string_view name,
                         const std::string& version);

// The version folder a link under `root` names, or "" when there is none.
std::string link_version(const std::filesystem::path& root, std::string_view name);

// Removes version folders other than the ones `current` and `previous` name,
// and downloads left behind (after a new version has proved it starts).
void prune_versions(const std::filesystem::path& root);

// At every start of a per-user bundle: removes what an install that stopped
// half way left (install.sh's .unpack.*, .incoming.* and .old.* folders, a
// link being switched, a download over an hour old) and version folders that
// neither `current`, `previous` nor the running version is, such as one that
// was refused or put back. Nothing is removed while install.sh holds its lock
// (its folders and the version it switches to are not leftovers then), and no
// version folder when `current` names none.
void tidy_at_start(const Installation& running);

// Puts `old_version` back as current and records `failed` as refused; its
// folder goes.
Result<void> roll_back(const std::filesystem::path& root, const std::string& old_version,
                       const ReleaseRef& failed);

enum class StartOutcome { Started, Ended, TimedOut };

// Waits for `child` to write `mark`, to end, or for the limit to pass.
StartOutcome wait_for_start(pid_t child, const std::filesystem::path& mark,
                            std::chrono::milliseconds limit);

struct WatchPlan {
  std::filesystem::path root;
  std::string new_version;
  std::string old_version;
  std::string release_id;         // the new version's, recorded if it is put back
  std::vector<std::string> args;  // the command line the new version is given
  std::chrono::seconds limit = kStartLimit;
};

// Starts `executable` as the watcher in a session of its own, with a pipe
// whose other end closes when this process ends.
Result<void> start_watcher(const std::filesystem::path& executable, const WatchPlan& plan);

// The watcher's run: `lumevo --update-watch FD ROOT NEW OLD LIMIT RELEASE -- ARGS...`.
// Answers the exit code; on a roll back it opens the old version in its place
// and does not return.
int run_watcher(const std::vector<std::string>& args);

}  // namespace lumevo::update
