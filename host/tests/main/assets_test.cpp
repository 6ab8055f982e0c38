#include "main/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_assets.h"

namespace lumevo {
namespace {

using testing::brotli;
using testing::TestAssets;

TEST(AssetTable, GivesTheOriginalBytesWithOrWithoutTheLeadingSlash) {
  const std::string script = "const App = {};\n";
  TestAssets assets({{"/js/app.js", script}, {"/index.html", "<!doctype html>"}});
  EXPECT_EQ(assets.table().get("/js/app.js"), script);
  EXPECT_EQ(assets.table().get("js/app.js"), script);
  EXPECT_TRUE(assets.table().contains("index.html"));
  EXPECT_EQ(assets.table().get("/js/app"), std::nullopt);
  EXPECT_EQ(assets.table().get("/js/app.js/"), std::nullopt);
  EXPECT_EQ(assets.table().get(""), std::nullopt);
}

TEST(AssetTable, AnEmptyFileIsStoredAndGivenBackEmpty) {
  TestAssets assets({{"/empty.css", ""}});
  EXPECT_EQ(assets.table().get("/empty.css"), std::string());
}

TEST(AssetTable, ADamagedStreamGivesNothing) {
  const std::string bytes(5000, 'x');
  const std::string stream = brotli(bytes);
  TestAssets assets;
  assets.add("/truncated.js", stream.substr(0, stream.size() / 2), bytes.size());
  assets.add("/garbage.js", "\xff\xfe\xfd not brotli at all", bytes.size());
  assets.add("/longer-than-recorded.js", stream, bytes.size() - 1);
  assets.add("/shorter-than-recorded.js", stream, bytes.size() + 1);
  assets.add("/intact.js", stream, bytes.size());
  for (const char* key :
       {"/truncated.js", "/garbage.js", "/longer-than-recorded.js", "/shorter-than-recorded.js"}) {
    EXPECT_EQ(assets.table().get(key), std::nullopt) << key;
  }
  EXPECT_EQ(assets.table().get("/intact.js"), bytes);
}

#ifdef LUMEVO_APP_DIR
TEST(EmbeddedAssets, EveryKeyDecompressesToTheFileOnDisk) {
  const AssetTable& table = embedded_assets();
  const std::vector<std::string_view> keys = table.keys();
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (std::string_view key : keys) {
    ASSERT_EQ(key.front(), '/');
    // Hidden files and editor leftovers stay out of the executable.
    EXPECT_EQ(key.find("/."), std::string_view::npos) << key;
    EXPECT_NE(key.back(), '~') << key;
    EXPECT_FALSE(key.ends_with(".swp")) << key;
    // The files made from npm packages come from the build's folder, the rest from app/.
    std::filesystem::path file = std::filesystem::path(LUMEVO_GENERATED_APP_DIR) / key.substr(1);
    if (!std::filesystem::exists(file))
      file = std::filesystem::path(LUMEVO_APP_DIR) / key.substr(1);
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "embedded " << key << " has no file " << file;
    std::ostringstream disk;
    disk << in.rdbuf();
    const std::optional<std::string> embedded = table.get(key);
    ASSERT_TRUE(embedded) << key;
    // A file edited after the build differs only until the next build.
    EXPECT_TRUE(*embedded == disk.str()) << key << " differs from " << file;
  }
}

// These are made by the build, not kept in app/: a build that skipped them
// would still serve every page, only without icons or the 3D assistant.
TEST(EmbeddedAssets, HoldTheFilesMadeFromNpmPackages) {
  const AssetTable& table = embedded_assets();
  for (const char* key : {"/js/icons.js", "/js/vendor/fontawesome.LICENSE.txt",
                          "/js/vendor/three.min.js", "/js/vendor/three.LICENSE.txt"}) {
    const std::optional<std::string> embedded = table.get(key);
    ASSERT_TRUE(embedded) << key;
    EXPECT_GT(embedded->size(), 1000u) << key;
  }
  EXPECT_NE(table.get("/js/icons.js")->find("const ICONS = {"), std::string::npos);
}
#endif

}  // namespace
}  // namespace lumevo
