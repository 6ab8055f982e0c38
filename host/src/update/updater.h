// The updater behind the update commands: its settings (the feed address and
// the key built in, the running version, how Lumevo was installed), reading
// the feed, and fetching a newer release into a folder where it is checked
// against the key before anything uses it.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/minisign.h"
#include "core/result.h"
#include "update/download.h"
#include "update/feed.h"
#include "update/installation.h"
#include "update/refused_releases.h"

namespace lumevo::update {

// The feed address and the key this build trusts; set once in the build
// (host/src/update/CMakeLists.txt).
std::string_view builtin_feed_address();
std::string_view builtin_public_key();

struct UpdaterSettings {
  std::string feed_address;  // may hold the placeholders of fill_placeholders
  std::string public_key;    // any form parse_update_key takes
  std::string current_version;
  Installation installation;
  // Where a release is downloaded before it is checked. Empty: a folder of
  // its own in the system's temporary folder.
  std::filesystem::path download_dir;
};

// The built-in settings for the executable running, with LUMEVO_UPDATE_FEED
// and LUMEVO_UPDATE_PUBKEY replacing the feed address and the key for
// development and tests.
UpdaterSettings builtin_settings(const std::filesystem::path& executable);

// The version running: a bundle's VERSION file (the folder install.sh named
// after it), else the version built in.
std::string running_version(const Installation& installation);

// Why a check found nothing to offer.
struct CheckFailure {
  std::string error;
  bool offline = false;  // the feed could not be read or understood
};

// What the three update commands begin with: the key read, the feed read and
// compared with the running version. `update` is empty when the feed's
// version is not newer, or is the very release that was put back or refused.
struct Checked {
  minisign::PublicKey key;
  std::optional<Release> update;
};

class Updater {
 public:
  explicit Updater(UpdaterSettings settings) : settings_(std::move(settings)) {}

  const UpdaterSettings& settings() const { return settings_; }
  DownloadProgress& progress() { return progress_; }

  // Set-up failures (a bad key, a feed address refused) come back with
  // `offline` false; a feed that cannot be read or understood with it true.
  // `stop` (Lumevo closing) ends the feed's request within about a second.
  std::variant<Checked, CheckFailure> check(std::stop_token stop = {}) const;

  // Downloads `release` into a new file of a new folder, checks its signature
  // and answers the file; on any failure, and when `stop` ends the download,
  // the folder is gone again.
  Result<std::filesystem::path> fetch_verified(const minisign::PublicKey& key,
                                               const Release& release,
                                               std::stop_token stop = {});

 private:
  UpdaterSettings settings_;
  DownloadProgress progress_;
};

// How a release is told apart from another of the same version.
ReleaseRef reference(const Release& release);

// The environment variable that names the file a freshly installed version
// writes once its launch page is up (set by the watcher that started it).
inline constexpr const char* kStartedMarkVariable = "LUMEVO_UPDATE_MARK";

// Writes the started mark when this run was started to prove an update;
// once per run, and never failing the caller.
void mark_started();

}  // namespace lumevo::update
