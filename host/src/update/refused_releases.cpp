#include "update/refused_releases.h"

#include <fstream>
#include <vector>

#include "core/log.h"
#include "platform/atomic_file.h"
#include "update/feed.h"

namespace lumevo::update {
namespace fs = std::filesystem;
namespace {

constexpr const char* kRefusedFile = ".refused";
// A feed rarely offers more than a release or two that fail; older entries
// name versions that no feed offers any more.
constexpr std::size_t kKept = 16;

// "<version> <id>" lines; anything else (a hand edit, an older form) is skipped.
std::vector<ReleaseRef> read_refused(const fs::path& root) {
  std::vector<ReleaseRef> out;
  std::ifstream in(root / kRefusedFile);
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    ReleaseRef release{line.substr(0, space), line.substr(space + 1)};
    if (!parse_semver(release.version) || release.id.empty() ||
        release.id.find(' ') != std::string::npos)
      continue;
    out.push_back(std::move(release));
  }
  return out;
}

}  // namespace

void record_refused(const fs::path& root, const ReleaseRef& release) {
  if (!parse_semver(release.version) || release.id.empty()) return;
  if (is_refused(root, release)) return;
  std::vector<ReleaseRef> kept = read_refused(root);
  kept.push_back(release);
  if (kept.size() > kKept) kept.erase(kept.begin(), kept.end() - kKept);
  std::string text;
  for (const auto& r : kept) text += r.version + " " + r.id + "\n";
  if (auto written = write_file_atomically(root / kRefusedFile, text); !written)
    log::warn("update", "could not record release " + release.version +
                            " as refused: " + written.error().message);
}

bool is_refused(const fs::path& root, const ReleaseRef& release) {
  for (const auto& r : read_refused(root))
    if (r.version == release.version && r.id == release.id) return true;
  return false;
}

}  // namespace lumevo::update
