#include "content/content_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "content/sha256.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

class ContentStoreTest : public ::testing::Test {
 protected:
  // A store in the temporary folder holding the given files (key -> bytes)
  // and an index with the given load lists.
  void make_store(const std::map<std::string, std::string>& files, const std::string& load_json) {
    std::string files_json;
    for (const auto& [key, bytes] : files) {
      write_file(content() / "files" / ContentStore::file_name_for(key), bytes);
      files_json += (files_json.empty() ? "" : ",") + Json(key).dump() + ":\"" + sha256_hex(bytes) + "\"";
    }
    write_file(content() / "index.json",
               "{\"version\":\"v1\",\"files\":{" + files_json + "},\"load\":" + load_json + "}");
    store.open_in(dir.path());
  }
  std::filesystem::path content() const { return dir.path() / "content"; }

  TempDir dir;
  ContentStore store;
};

TEST_F(ContentStoreTest, WithoutAnIndexTheScriptIsTheHeadingAlone) {
  store.open_in(dir.path());
  EXPECT_EQ(store.script("index"), kLessonScriptHeading);
  EXPECT_EQ(store.script("index").size(), 75u);
  EXPECT_EQ(store.script("audience").size(), 75u);
  EXPECT_FALSE(store.has_lessons());
  EXPECT_FALSE(store.read("subjects/a.js"));
}

TEST_F(ContentStoreTest, DamagedIndexIsAnEmptyStoreAndIsLeftAsItIs) {
  for (std::string damaged : {"{\"version\":\"v1\",\"files\":{\"subjects/a.js\":", "[]",
                              "{\"version\":1,\"files\":{},\"load\":{\"index\":[],\"audience\":[]}}",
                              "{\"version\":\"v\",\"files\":{\"a\":3},\"load\":{\"index\":[],\"audience\":[]}}",
                              "{\"version\":\"v\",\"files\":{},\"load\":{\"index\":{}}}"}) {
    SCOPED_TRACE(damaged);
    write_file(content() / "files" / ContentStore::file_name_for("subjects/a.js"), "x");
    write_file(content() / "index.json", damaged);
    store.open_in(dir.path());
    EXPECT_FALSE(store.has_lessons());
    EXPECT_FALSE(store.read("subjects/a.js"));
    EXPECT_EQ(store.script("index"), kLessonScriptHeading);
    EXPECT_EQ(read_file(content() / "index.json"), damaged);
  }
}

TEST_F(ContentStoreTest, ScriptsWriteATagPerSafeStoredEntryInOrder) {
  make_store({{"subjects/fbo/a.js", "A"}, {"subjects/fbo/b.css", "B"}, {"subjects/fbo/p.css", "P"},
              {"subjects/fbo/q.css", "Q"}, {"subjects/fbo/my file.js", "S"},
              {"subjects/fbo/it's.js", "T"}, {"subjects/fbo/aud.js", "U"}},
             R"json({"index":[
                  {"kind":"script","path":"subjects/fbo/a.js"},
                  {"kind":"style","path":"subjects/fbo/b.css"},
                  {"kind":"style","path":"subjects/fbo/p.css","media":"print"},
                  {"kind":"style","path":"subjects/fbo/q.css","media":"screen and (min-width: 600px)"},
                  {"kind":"style","path":"subjects/fbo/q.css","media":""},
                  {"kind":"script","path":"subjects/fbo/my file.js"},
                  {"kind":"script","path":"subjects/fbo/it's.js"},
                  {"kind":"script","path":"subjects/fbo/missing.js"},
                  {"kind":"module","path":"subjects/fbo/a.js"}],
                 "audience":[{"kind":"script","path":"subjects/fbo/aud.js"}]})json");
  EXPECT_EQ(store.script("index"),
            std::string(kLessonScriptHeading) +
                "document.write('<script src=\"subjects/fbo/a.js\"><\\/script>');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/b.css\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/p.css\" media=\"print\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/q.css\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/q.css\">');\n"
                "document.write('<script src=\"subjects/fbo/a.js\"><\\/script>');\n");
  EXPECT_EQ(store.script("audience"), std::string(kLessonScriptHeading) +
                                          "document.write('<script src=\"subjects/fbo/aud.js\"><\\/script>');\n");
  // Any list name but "audience" is the main page's.
  EXPECT_EQ(store.script("other"), store.script("index"));
}

TEST_F(ContentStoreTest, ReadsOnlyListedFilesByExactKey) {
  make_store({{"subjects/fbo/a.js", "alpha"}}, R"({"index":[],"audience":[]})");
  write_file(content() / "files" / ContentStore::file_name_for("subjects/fbo/unlisted.js"), "u");
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
  EXPECT_FALSE(store.read("subjects/fbo/A.js"));
  EXPECT_FALSE(store.read("/subjects/fbo/a.js"));
  EXPECT_FALSE(store.read("subjects/fbo/unlisted.js"));
  EXPECT_TRUE(store.has_lessons());

  std::filesystem::remove(content() / "files" / ContentStore::file_name_for("subjects/fbo/a.js"));
  EXPECT_FALSE(store.read("subjects/fbo/a.js"));
}

TEST(ContentStoreNames, KeysMapToStableFlatHashNames) {
  const std::regex shape("[0-9a-f]{64}\\.bin");
  const std::string a = ContentStore::file_name_for("subjects/fbo/decks/d1.js");
  EXPECT_EQ(a, ContentStore::file_name_for("subjects/fbo/decks/d1.js"));
  const std::string b = ContentStore::file_name_for("subjects/fbo/decks/d2.js");
  EXPECT_NE(a, b);
  EXPECT_TRUE(std::regex_match(a, shape));
  EXPECT_TRUE(std::regex_match(b, shape));
  EXPECT_EQ(ContentStore::file_name_for("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.bin");
}

TEST_F(ContentStoreTest, KeysThatLookLikePathsStayInsideTheFilesFolder) {
  const std::string key = "../../outside.js";
  make_store({{key, "x"}}, R"({"index":[{"kind":"script","path":"../../outside.js"}],"audience":[]})");
  auto path = store.file_path_for(key);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->parent_path(), content() / "files");
  EXPECT_EQ(store.read(key), "x");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside.js"));
  // The page resolves the tag inside the app's own origin, where the key is
  // again only looked up, never opened as a path.
  EXPECT_EQ(store.script("index"),
            std::string(kLessonScriptHeading) + "document.write('<script src=\"../../outside.js\"><\\/script>');\n");
}

TEST_F(ContentStoreTest, OpenUsesTheDataFolderSetting) {
  make_store({{"subjects/fbo/a.js", "alpha"}}, R"({"index":[],"audience":[]})");
  ContentStore fresh;
  ::setenv("LUMEVO_DATA_DIR", dir.path().c_str(), 1);
  fresh.open();
  ::unsetenv("LUMEVO_DATA_DIR");
  EXPECT_EQ(fresh.content_folder(), content());
  EXPECT_EQ(fresh.read("subjects/fbo/a.js"), "alpha");
}

TEST(ContentIndexLine, IsOneLineWithKeysInTheStoredOrder) {
  ContentIndex index;
  index.version = "v9";
  index.files = {{"subjects/b.js", "bb"}, {"subjects/a.js", "aa"}};
  index.load.index = {{"style", "subjects/s.css", "print"}, {"script", "subjects/a.js", std::nullopt}};
  index.load.audience = {{"script", "subjects/b.js", std::nullopt}};
  const std::string line = index_line(index);
  EXPECT_EQ(line,
            R"({"version":"v9","files":{"subjects/a.js":"aa","subjects/b.js":"bb"},)"
            R"("load":{"index":[{"kind":"style","path":"subjects/s.css","media":"print"},)"
            R"({"kind":"script","path":"subjects/a.js"}],"audience":[{"kind":"script","path":"subjects/b.js"}]}})");
  EXPECT_EQ(parse_index(line), index);
}

}  // namespace
}  // namespace lumevo
