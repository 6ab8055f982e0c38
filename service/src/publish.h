// The lessons folder written out as a static folder that any plain web
// server, mirror or USB drive can carry: lessons.json (the same signed list
// the content request answers) and files/<sha256>, each file named by the
// digest of its bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/minisign.h"
#include "core/result.h"

namespace lumevo::service {

// The list's name in a published folder, and the folder its files are in.
inline constexpr std::string_view kPublishedList = "lessons.json";
inline constexpr std::string_view kPublishedFiles = "files";

struct PublishReport {
  std::string version;
  std::string date;
  std::size_t files = 0;   // files the list names
  std::size_t copied = 0;  // of those, written this time (the rest were there already)
  std::uint64_t bytes = 0;  // bytes written
};

// Writes `out` from `lessons`. The files go first and the list last, each
// under a temporary name renamed into place, so a server already serving
// `out` never offers a list whose files are not all there. Files of earlier
// publishes stay: an app half-way through the older list still finds them.
// The error says which step failed and on what path.
Result<PublishReport> publish_lessons(const std::filesystem::path& lessons,
                                      const minisign::SecretKey& key,
                                      const std::filesystem::path& out);

}  // namespace lumevo::service
