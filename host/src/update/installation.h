// Where the running Lumevo was installed from, which decides how an update
// is installed: a per-user bundle is replaced by the updater itself; a .deb
// belongs to the system's software tool, so the update is offered and the
// teacher is told to install it there (Lumevo never asks for root); a copy
// run from a build folder is not updated.
#pragma once

#include <filesystem>
#include <string_view>

namespace lumevo::update {

enum class InstallKind { Bundle, Deb, Unmanaged };

struct Installation {
  InstallKind kind = InstallKind::Unmanaged;
  // For a bundle: ~/.local/lib/lumevo, and the version folder running.
  std::filesystem::path root;
  std::filesystem::path version_dir;
};

// From the executable's real path (/proc/self/exe): <root>/<version>/bin/lumevo
// with <root> a folder named "lumevo" holding a `current` link is a bundle;
// /usr/bin/lumevo is the .deb's.
Installation installation_of(const std::filesystem::path& executable);

// The feed's "{{bundle_type}}" for an installation: "tar.gz", "deb" or "".
std::string_view bundle_type(InstallKind kind);

}  // namespace lumevo::update
