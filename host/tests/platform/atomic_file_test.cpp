#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace lumevo {
namespace {

using testing::TempDir;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t entries_in(const std::filesystem::path& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(PlatformAtomicFile, ReplacesTheTargetWhole) {
  TempDir dir;
  const auto target = dir.path() / "index.json";
  dir.write("index.json", "old and longer");
  ASSERT_TRUE(write_file_atomically(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(PlatformAtomicFile, FailuresNameTheStageAndLeaveNothingBehind) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "taken" / "inside");
  struct Case {
    std::filesystem::path target;
    std::string message_start;
    std::string cause;
  };
  const Case cases[] = {
      {dir.path() / "missing" / "a.bin", "create ", "No such file or directory"},
      {dir.path() / "taken", "replace " + (dir.path() / "taken").string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target.string());
    auto written = write_file_atomically(c.target, "bytes");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message.rfind(c.message_start, 0), 0u) << written.error().message;
    EXPECT_NE(written.error().message.find(c.cause), std::string::npos) << written.error().message;
  }
  EXPECT_EQ(entries_in(dir.path()), 1u);  // only "taken": the temporary file is gone
  EXPECT_EQ(entries_in(dir.path() / "taken"), 1u);
}

}  // namespace
}  // namespace lumevo
