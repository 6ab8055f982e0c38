// Telling a per-user bundle from a .deb or a build folder by the executable's path.
#include "update/installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace lumevo::update {
namespace {

namespace fs = std::filesystem;

TEST(Installation, ABundleIsFoundThroughItsLinks) {
  const testing::TempDir home("lumevo-installation");
  const fs::path root = home.path() / ".local/lib/lumevo";
  fs::create_directories(root / "0.5.8/bin");
  fs::create_directories(home.path() / ".local/bin");
  std::ofstream(root / "0.5.8/bin/lumevo") << "#!/bin/sh\n";
  fs::create_directory_symlink("0.5.8", root / "current");
  fs::create_symlink(root / "current/bin/lumevo", home.path() / ".local/bin/lumevo");

  // Started as ~/.local/bin/lumevo, the real path is the version's own.
  const Installation found = installation_of(home.path() / ".local/bin/lumevo");
  EXPECT_EQ(found.kind, InstallKind::Bundle);
  EXPECT_EQ(found.root, root);
  EXPECT_EQ(found.version_dir, root / "0.5.8");
  EXPECT_EQ(bundle_type(found.kind), "tar.gz");
}

TEST(Installation, AnythingElseIsNotABundle) {
  const testing::TempDir home("lumevo-installation");
  const auto make = [&](const fs::path& relative) {
    fs::create_directories((home.path() / relative).parent_path());
    std::ofstream(home.path() / relative) << "x";
    return home.path() / relative;
  };
  // No current link beside the versions.
  EXPECT_EQ(installation_of(make("a/lumevo/0.5.8/bin/lumevo")).kind, InstallKind::Unmanaged);
  // A build folder.
  EXPECT_EQ(installation_of(make("build/host/src/main/lumevo")).kind, InstallKind::Unmanaged);
  // A version folder that is not a version.
  fs::create_directories(home.path() / "b/lumevo");
  fs::create_directory_symlink("latest", home.path() / "b/lumevo/current");
  EXPECT_EQ(installation_of(make("b/lumevo/latest/bin/lumevo")).kind, InstallKind::Unmanaged);
  EXPECT_EQ(installation_of("/usr/bin/lumevo").kind, InstallKind::Deb);
  EXPECT_EQ(bundle_type(InstallKind::Deb), "deb");
  EXPECT_EQ(bundle_type(InstallKind::Unmanaged), "");
}

}  // namespace
}  // namespace lumevo::update
