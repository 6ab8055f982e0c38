// Releases that are not offered again: one put back because it did not start,
// and one whose signature named another release. Each blocks only itself, by
// version and signature together: the same version signed anew (the real
// release, after a feed once offered the wrong file under its name) and every
// other version are still offered.
#pragma once

#include <filesystem>
#include <string>

namespace lumevo::update {

struct ReleaseRef {
  std::string version;
  std::string id;  // release_id() of its signature
};

// Adds `release` to the record under `root` (the per-user bundles' folder),
// keeping the latest few. A failure to write is logged: the worst it costs is
// the same release offered again.
void record_refused(const std::filesystem::path& root, const ReleaseRef& release);

bool is_refused(const std::filesystem::path& root, const ReleaseRef& release);

}  // namespace lumevo::update
