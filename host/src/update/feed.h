// The update feed as the updater reads it: the feed address with its
// placeholders filled, the feed object, semantic-version order (an equal or
// lower version is never an update), and which addresses a release may come
// from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace lumevo::update {

// The platform key of this build's releases in the feed's `platforms`.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers; empty for a release
};

// "1.2.3", "1.2.3-beta.2", "1.2.3+build.5" (the build part is read and
// dropped); a leading "v" is not taken. Nothing when the text is not one.
std::optional<SemVer> parse_semver(std::string_view text);

// Below zero, zero or above zero, in semantic-version precedence.
int compare(const SemVer& a, const SemVer& b);

struct Release {
  std::string version;
  std::string notes;     // "" when the feed has none
  std::string pub_date;  // "" when the feed has none
  std::string url;
  std::string signature;  // a .minisig's text
};

// The feed object for `platform` (its `platforms` entry first, else the top
// level's `url` and `signature`). Errors are the texts the pages show.
Result<Release> parse_feed(std::string_view body, std::string_view platform = kPlatformKey);

// The release in `feed` when it is newer than `current`; nothing otherwise.
// A current version that is not semantic is an error (the build is broken).
Result<std::optional<Release>> newer_release(const Release& feed, std::string_view current);

struct Placeholders {
  std::string current_version;
  std::string target = "linux";
  std::string arch = "x86_64";
  std::string bundle_type;  // the installed release's kind: "tar.gz" or "deb"
};

// "{{current_version}}", "{{target}}", "{{arch}}" and "{{bundle_type}}", also
// written percent-encoded ("%7B%7Btarget%7D%7D"), replaced in `address`.
std::string fill_placeholders(std::string_view address, const Placeholders& values);

// An address the updater may request: https, or plain http to this computer
// only (development and tests). Errors say why not.
Result<void> check_address(std::string_view address);

}  // namespace lumevo::update
