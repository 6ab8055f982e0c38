/*
 * Finds a newer release and brings it to disk as a verified archive, in two stages. Updater::check
 * reads the key and the feed, compares versions and answers with the key and perhaps a release;
 * Updater::fetch_verified takes those two, tests the signature's comment before the download and
 * the whole file after it. For a bundle the stages also share a record of refused releases in the
 * installation's root: fetching adds to it, checking leaves out what it names. Apart from these, a
 * run started with a mark variable creates that file once.
 */
#include "update/updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "common/config.h"
#include "common/curl_request.h"
#include "core/log.h"
#include "update/bundle_switch.h"
#include "update/release_signature.h"

namespace lumevo::update {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArea = "update";
// A feed is a few lines; anything this large is not one.
constexpr std::size_t kMaxFeedBytes = 256 * 1024;

struct FeedAnswer {
  std::string body;
  long status = 0;
  bool too_large = false;
};

// curl calls this for each piece and ends the transfer when fewer bytes are taken than were given.
// Exactly 256 KiB still fits: 262,000 bytes held and 144 more make 262,144, while 145 more are
// refused whole.
std::size_t keep_feed(char* data, std::size_t size, std::size_t count, void* user) {
  auto& answer = *static_cast<FeedAnswer*>(user);
  const std::size_t bytes = size * count;
  if (answer.body.size() + bytes > kMaxFeedBytes) {
    answer.too_large = true;
    return 0;
  }
  answer.body.append(data, bytes);
  return bytes;
}

// The feed's text, or why it could not be read (the error for the teacher).
Result<std::string> read_feed(const std::string& address, std::stop_token stop) {
  if (auto allowed = check_address(address); !allowed) return allowed.error();
  http::init_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return make_error("The update could not be looked for.");
  CURL* c = curl.get();
  FeedAnswer answer;
  // curl does not copy this list, so it is freed only after the transfer.
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  const http::Request request{address, std::string("Lumevo/") + config::kVersion, headers,
                              http::Limits{std::chrono::seconds(20), std::chrono::seconds(10)},
                              http::Redirects::HttpsOnly};
  http::StopWatch watch{std::move(stop)};
  http::set_up(c, request, watch);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep_feed);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  const CURLcode code = curl_easy_perform(c);
  curl_slist_free_all(headers);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  // The special causes come before the curl code, because an oversized body also makes curl report
  // an error and would otherwise get the general message.
  if (watch.cancelled) return make_error(std::string(kStoppedForClosing));
  if (answer.too_large)
    return make_error("The Lumevo server sent an answer the app did not understand.");
  if (code != CURLE_OK)
    return make_error(std::string("The update could not be looked for: ") +
                      curl_easy_strerror(code));
  // By default curl counts a 404 page as a successful transfer, so the status needs its own test.
  if (answer.status < 200 || answer.status > 299)
    return make_error("The update could not be looked for: the server answered with status " +
                      std::to_string(answer.status) + ".");
  return std::move(answer.body);
}

}  // namespace

std::string_view builtin_feed_address() { return LUMEVO_BUILTIN_UPDATE_FEED; }
std::string_view builtin_public_key() { return LUMEVO_BUILTIN_UPDATE_KEY; }

std::string running_version(const Installation& installation) {
  if (installation.kind == InstallKind::Bundle) {
    std::ifstream in(installation.version_dir / "VERSION");
    std::string line;
    // A missing file, an empty one or a first line that is no semantic version falls through to
    // the built-in version.
    if (in && std::getline(in, line) && parse_semver(line)) return line;
  }
  return config::kVersion;
}

UpdaterSettings builtin_settings(const fs::path& executable) {
  UpdaterSettings settings;
  settings.feed_address =
      config::setting("LUMEVO_UPDATE_FEED", std::string(builtin_feed_address()));
  settings.public_key = config::setting("LUMEVO_UPDATE_PUBKEY", std::string(builtin_public_key()));
  settings.installation = installation_of(executable);
  // Needs the installation set just above, as a bundle's version is read from its own folder.
  settings.current_version = running_version(settings.installation);
  if (settings.installation.kind == InstallKind::Bundle)
    settings.download_dir = settings.installation.root;
  return settings;
}

std::variant<Checked, CheckFailure> Updater::check(std::stop_token stop) const {
  auto key = parse_update_key(settings_.public_key);
  if (!key) return CheckFailure{key.error().message, false};
  Placeholders values;
  values.current_version = settings_.current_version;
  values.bundle_type = std::string(bundle_type(settings_.installation.kind));
  const std::string address = fill_placeholders(settings_.feed_address, values);
  // An address this build may never use is a set-up fault, not a lost connection.
  if (auto allowed = check_address(address); !allowed) return CheckFailure{allowed.error().message};
  auto body = read_feed(address, std::move(stop));
  if (!body) return CheckFailure{body.error().message, true};
  auto feed = parse_feed(*body);
  if (!feed) return CheckFailure{feed.error().message, true};
  auto newer = newer_release(*feed, settings_.current_version);
  // The feed was read and understood by now, so this failure is not reported as offline.
  if (!newer) return CheckFailure{newer.error().message, false};
  // The parsed key travels with the release, so the fetch verifies with the key this check read.
  Checked checked{*key, std::move(*newer)};
  // A release that was put back or refused is not offered again; the same
  // version signed anew, and any other version, is.
  if (checked.update && settings_.installation.kind == InstallKind::Bundle &&
      is_refused(settings_.installation.root, reference(*checked.update)))
    checked.update.reset();
  return checked;
}

Result<fs::path> Updater::fetch_verified(const minisign::PublicKey& key, const Release& release,
                                         std::stop_token stop) {
  // Reset before any early return, so a page asking for progress does not see the counts of the
  // download before.
  progress_.set(0, 0);
  if (auto allowed = check_address(release.url); !allowed) return allowed.error();
  // Whether the signature names this version and its bundle is known before
  // a byte is fetched; a release that names another is never offered again.
  if (auto named = check_release_comment(key, release.signature, release.version); !named) {
    log::warn(kArea, "release " + release.version + " refused: " + named.error().message);
    if (settings_.installation.kind == InstallKind::Bundle)
      record_refused(settings_.installation.root, reference(release));
    return named.error();
  }
  fs::path base =
      settings_.download_dir.empty() ? fs::temp_directory_path() : settings_.download_dir;
  // mkdtemp replaces the six X in this very string and creates the folder, so `pattern` holds the
  // real name afterwards.
  std::string pattern = (base / ".download-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return make_error("The update could not be saved (" + base.string() + ").");
  const fs::path folder = pattern;
  auto drop = [&folder](Error error) -> Result<fs::path> {
    std::error_code ec;
    fs::remove_all(folder, ec);
    return error;
  };
  // The file is named for what it is, so install.sh knows a bundle by its name.
  const fs::path file = folder / ("lumevo-" + release.version + ".tar.gz");
  DownloadOptions options;
  options.user_agent = std::string("Lumevo/") + config::kVersion;
  auto got = download_to_file(release.url, file, progress_, options, std::move(stop));
  if (!got) return drop(got.error());
  if (auto verified = verify_release_file(key, file, release.signature); !verified) {
    log::warn(kArea, "release " + release.version + " refused: " + verified.error().message);
    return drop(verified.error());
  }
  // From here the caller owns the folder and has to remove it with the file.
  return file;
}

ReleaseRef reference(const Release& release) {
  return ReleaseRef{release.version, release_id(release.signature)};
}

void mark_started() {
  static std::atomic<bool> done{false};
  const char* mark = std::getenv(kStartedMarkVariable);
  // The flag is taken last, so a run without a mark leaves it alone; with one, only the first
  // caller goes on, even if opening then fails.
  if (mark == nullptr || *mark == '\0' || done.exchange(true)) return;
  // Opening is the whole job: the file is created or emptied, and a symbolic link in its place is
  // refused.
  const int fd = ::open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    log::warn(kArea, std::string("could not mark this version started: ") + mark);
    return;
  }
  ::close(fd);
}

}  // namespace lumevo::update
