#include "update/installation.h"

#include <system_error>

#include "update/feed.h"

namespace lumevo::update {

Installation installation_of(const std::filesystem::path& executable) {
  Installation found;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::weakly_canonical(executable, ec);
  if (ec) return found;
  if (exe == "/usr/bin/lumevo") {
    found.kind = InstallKind::Deb;
    return found;
  }
  const std::filesystem::path bin = exe.parent_path();
  const std::filesystem::path version_dir = bin.parent_path();
  const std::filesystem::path root = version_dir.parent_path();
  if (exe.filename() != "lumevo" || bin.filename() != "bin" || root.filename() != "lumevo")
    return found;
  // The folder name is the version install.sh checked; anything else is not ours.
  if (!parse_semver(version_dir.filename().string())) return found;
  if (!std::filesystem::is_symlink(root / "current", ec)) return found;
  found.kind = InstallKind::Bundle;
  found.root = root;
  found.version_dir = version_dir;
  return found;
}

std::string_view bundle_type(InstallKind kind) {
  switch (kind) {
    case InstallKind::Bundle:
      return "tar.gz";
    case InstallKind::Deb:
      return "deb";
    case InstallKind::Unmanaged:
      break;
  }
  return "";
}

}  // namespace lumevo::update
