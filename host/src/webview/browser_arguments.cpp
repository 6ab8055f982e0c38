#include "webview/browser_arguments.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "common/config.h"
#include "core/json.h"
#include "platform/atomic_file.h"

namespace lumevo::webview {
namespace {

// Quiet and offline: no first-run pages, no background traffic, nothing that
// phones home. The host blocks the network anyway; these keep the browser
// from trying.
constexpr const char* kQuietFlags[] = {
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-search-engine-choice-screen",
    "--hide-crash-restore-bubble",
    "--disable-notifications",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-domain-reliability",
    "--disable-sync",
    "--metrics-recording-only",
    "--disable-breakpad",
    "--no-pings",
    "--disable-default-apps",
    "--disable-extensions",
    "--disable-component-extensions-with-background-pages",
    "--password-store=basic",
    // Hides the infobars that --no-sandbox and the resolver rules would show,
    // without the automation banner of --enable-automation.
    "--test-type",
    // The slides window sits behind or beside the main one and must keep
    // animating.
    "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows",
    "--disable-renderer-backgrounding",
    "--autoplay-policy=no-user-gesture-required",
    "--class=Lumevo",
    "--host-resolver-rules=MAP * ~NOTFOUND",
};

// The network service runs inside the browser: the host answers every request
// itself, so a network process has nothing to do, and waiting for one to start
// held the launch page's first request for 300-400 ms.
constexpr const char* kEnabledFeatures[] = {
    "NetworkServiceInProcess2",
};

constexpr const char* kDisabledFeatures[] = {
    "Translate",
    "MediaRouter",
    "DialMediaRouteProvider",
    "OptimizationHints",
    "AutofillServerCommunication",
    "CertificateTransparencyComponentUpdater",
    "GlobalMediaControls",
    "LensOverlay",
};

std::vector<std::string> split_spaces(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) out.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

constexpr std::string_view kDisableFeaturesFlag = "--disable-features=";
constexpr std::string_view kEnableFeaturesFlag = "--enable-features=";

// Adds the comma-separated items of a feature list not yet in `into`.
void merge_features(std::string_view list, std::vector<std::string>& into) {
  std::stringstream items{std::string(list)};
  for (std::string item; std::getline(items, item, ',');)
    if (!item.empty() && std::find(into.begin(), into.end(), item) == into.end())
      into.push_back(item);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

}  // namespace

std::vector<std::string> browser_arguments(const Options& options,
                                           const std::filesystem::path& profile_dir,
                                           const std::string& first_url) {
  std::vector<std::string> args = {"--user-data-dir=" + profile_dir.string()};
  std::vector<std::string> disabled(std::begin(kDisabledFeatures), std::end(kDisabledFeatures));
  std::vector<std::string> enabled(std::begin(kEnabledFeatures), std::end(kEnabledFeatures));
  auto add_unique = [&](const std::string& flag) {
    if (std::find(args.begin(), args.end(), flag) == args.end()) args.push_back(flag);
  };
  for (const char* flag : kQuietFlags) add_unique(flag);

  std::vector<std::string> extra = split_spaces(config::kWebViewArguments);
  extra.insert(extra.end(), options.extra_arguments.begin(), options.extra_arguments.end());
  for (const auto& flag : extra) {
    // The browser honours only the last --disable-features and the last
    // --enable-features, so every list goes into one of each.
    if (flag.starts_with(kDisableFeaturesFlag))
      merge_features(std::string_view(flag).substr(kDisableFeaturesFlag.size()), disabled);
    else if (flag.starts_with(kEnableFeaturesFlag))
      merge_features(std::string_view(flag).substr(kEnableFeaturesFlag.size()), enabled);
    else
      add_unique(flag);
  }
  args.push_back(std::string(kDisableFeaturesFlag) + joined(disabled));
  args.push_back(std::string(kEnableFeaturesFlag) + joined(enabled));

  if (options.headless == Headless::Yes) {
    args.push_back("--headless");
    std::vector<ScreenSize> screens = options.screens;
    if (screens.empty()) screens.push_back({1600, 900});
    std::string info;
    int x = 0;
    for (const auto& s : screens) {
      info += "{" + std::to_string(x) + ",0 " + std::to_string(s.width) + "x" +
              std::to_string(s.height) + "}";
      x += s.width;
    }
    args.push_back("--screen-info=" + info);
  } else {
    // Windows cannot be placed under Wayland; the slides window must be.
    args.push_back("--ozone-platform=x11");
  }
  if (options.remote_debugging_port > 0) {
    args.push_back("--remote-debugging-address=127.0.0.1");
    args.push_back("--remote-debugging-port=" + std::to_string(options.remote_debugging_port));
  }
  args.push_back("--app=" + first_url);
  return args;
}

Result<void> write_profile_preferences(const std::filesystem::path& profile_dir) {
  std::error_code ec;
  auto dir = profile_dir / "Default";
  std::filesystem::create_directories(dir, ec);
  if (ec) return make_error("create " + dir.string() + ": " + ec.message());
  auto file = dir / "Preferences";
  Json prefs = Json::object();
  if (std::ifstream in(file); in) {
    prefs = Json::parse(in, nullptr, false);
    if (!prefs.is_object()) prefs = Json::object();
  }
  const Json before = prefs;
  prefs["credentials_enable_service"] = false;
  prefs["profile"]["password_manager_enabled"] = false;
  prefs["autofill"]["profile_enabled"] = false;
  prefs["autofill"]["credit_card_enabled"] = false;
  // The browser keeps these once written: after the first start there is
  // nothing to flush to the disk before the browser may start.
  if (prefs == before) return {};
  return write_file_atomically(file, prefs.dump());
}

}  // namespace lumevo::webview
