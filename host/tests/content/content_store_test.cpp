/*
 * Checks the lesson store on folders written by hand, with no download involved. Byte files go
 * under the digest of their content and index.json beside them names them by key; the store is
 * then opened and asked through read, script and has_lessons. The index has to be on disk before
 * the store is opened, because that is when it is taken in. Damaged indexes, hostile keys and
 * digests, and leftovers of a crash are written the same way, and the last test checks the index
 * text by itself.
 */
#include "content/content_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "core/sha256.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// One store over one temporary folder. Opening the same store again is allowed and takes in
// whatever index lies there by then, which several tests rely on.
class ContentStoreTest : public ::testing::Test {
 protected:
  // A store in the temporary folder holding the given files (key -> bytes)
  // and an index with the given load lists.
  void make_store(const std::map<std::string, std::string>& files, const std::string& load_json) {
    std::string files_json;
    // Keys with equal bytes end up sharing one file, since the name comes from the bytes and not
    // from the key.
    for (const auto& [key, bytes] : files) {
      write_file(content() / "files" / ContentStore::file_name_for(sha256_hex(bytes)), bytes);
      // dump() adds the quotes and escapes the key. The comma goes in front of an entry unless it
      // is the first, so an empty map gives {}.
      files_json +=
          (files_json.empty() ? "" : ",") + Json(key).dump() + ":\"" + sha256_hex(bytes) + "\"";
    }
    // load_json is pasted in as it stands, so the caller must pass valid JSON or the store opens
    // empty.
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
  // The length is pinned as a number too, because comparing with the constant would still pass if
  // the constant itself changed.
  EXPECT_EQ(store.script("index").size(), 75u);
  EXPECT_EQ(store.script("audience").size(), 75u);
  EXPECT_FALSE(store.has_lessons());
  EXPECT_FALSE(store.read("subjects/a.js"));
}

TEST_F(ContentStoreTest, DamagedIndexIsAnEmptyStoreAndIsLeftAsItIs) {
  // In order: text cut off midway, an array in place of the object, a version that is a number, a
  // digest that is a number, and a load list that is an object.
  for (std::string damaged :
       {"{\"version\":\"v1\",\"files\":{\"subjects/a.js\":", "[]",
        "{\"version\":1,\"files\":{},\"load\":{\"index\":[],\"audience\":[]}}",
        "{\"version\":\"v\",\"files\":{\"a\":3},\"load\":{\"index\":[],\"audience\":[]}}",
        "{\"version\":\"v\",\"files\":{},\"load\":{\"index\":{}}}"}) {
    SCOPED_TRACE(damaged);
    // A byte file is present although no usable index names it, so the empty store comes from the
    // index and not from an empty folder.
    write_file(content() / "files" / ContentStore::file_name_for(sha256_hex("x")), "x");
    write_file(content() / "index.json", damaged);
    store.open_in(dir.path());
    EXPECT_FALSE(store.has_lessons());
    EXPECT_FALSE(store.read("subjects/a.js"));
    EXPECT_EQ(store.script("index"), kLessonScriptHeading);
    // Opening must neither repair nor delete the damaged index: its bytes are compared with what
    // was written.
    EXPECT_EQ(read_file(content() / "index.json"), damaged);
  }
}

TEST_F(ContentStoreTest, ScriptsWriteATagPerSafeStoredEntryInOrder) {
  // missing.js is left out here on purpose, although the index list below names it.
  make_store({{"subjects/fbo/a.js", "A"},
              {"subjects/fbo/b.css", "B"},
              {"subjects/fbo/p.css", "P"},
              {"subjects/fbo/q.css", "Q"},
              {"subjects/fbo/my file.js", "S"},
              {"subjects/fbo/it's.js", "T"},
              {"subjects/fbo/aud.js", "U"}},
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
  // Nine entries give six tags. The names with a space and with a quote are dropped, as is the
  // file that is not stored. The media value print is kept, while the longer query and the empty
  // value lose the attribute but keep their tag. The kind module is written as a plain script.
  EXPECT_EQ(store.script("index"),
            std::string(kLessonScriptHeading) +
                "document.write('<script src=\"subjects/fbo/a.js\"><\\/script>');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/b.css\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/p.css\" "
                "media=\"print\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/q.css\">');\n"
                "document.write('<link rel=\"stylesheet\" href=\"subjects/fbo/q.css\">');\n"
                "document.write('<script src=\"subjects/fbo/a.js\"><\\/script>');\n");
  // The backslash before the slash belongs to the output: JavaScript reads it as a plain slash,
  // while an HTML parser sees no closing script tag there.
  EXPECT_EQ(store.script("audience"),
            std::string(kLessonScriptHeading) +
                "document.write('<script src=\"subjects/fbo/aud.js\"><\\/script>');\n");
  // Any list name but "audience" is the main page's.
  EXPECT_EQ(store.script("other"), store.script("index"));
}

TEST_F(ContentStoreTest, ReadsOnlyListedFilesByExactKey) {
  make_store({{"subjects/fbo/a.js", "alpha"}}, R"({"index":[],"audience":[]})");
  // These bytes are stored under a proper name but no key in the index leads to them.
  write_file(content() / "files" / ContentStore::file_name_for(sha256_hex("u")), "u");
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
  // Keys match exactly: a different letter case or a leading slash makes another key.
  EXPECT_FALSE(store.read("subjects/fbo/A.js"));
  EXPECT_FALSE(store.read("/subjects/fbo/a.js"));
  EXPECT_FALSE(store.read("subjects/fbo/unlisted.js"));
  EXPECT_TRUE(store.has_lessons());

  // The file goes while the store stays open. The key is still in the index in memory, so read has
  // to look at the disk and answer with nothing.
  std::filesystem::remove(content() / "files" / ContentStore::file_name_for(sha256_hex("alpha")));
  EXPECT_FALSE(store.read("subjects/fbo/a.js"));
}

TEST(ContentStoreNames, OnlyLowerCaseDigestsNameFiles) {
  const std::string digest = sha256_hex("abc");
  // This is the well-known SHA-256 test value for abc, so the hash function is checked along with
  // the suffix.
  EXPECT_EQ(ContentStore::file_name_for(digest),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.bin");
  ContentStore store;
  // The folder does not exist, which shows that file_path_for builds the path without needing the
  // file.
  store.open_in("/nonexistent-lumevo-data");
  EXPECT_EQ(store.file_path_for(digest),
            std::filesystem::path("/nonexistent-lumevo-data/content/files") / (digest + ".bin"));
  std::string upper = digest;
  // The cast matters because toupper is undefined for negative values. This digest contains
  // letters, so the upper-case form really differs from it.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // In order: upper case, 63 characters, 65 characters, a path, the right length without hex
  // digits, and nothing.
  for (const std::string& not_a_digest :
       {upper, digest.substr(1), digest + "0", std::string("../../etc/passwd"),
        std::string(64, '.'), std::string()}) {
    SCOPED_TRACE(not_a_digest);
    EXPECT_FALSE(ContentStore::is_digest(not_a_digest));
    EXPECT_FALSE(store.file_path_for(not_a_digest));
  }
}

// Keys are only looked up, never opened as paths; and an index naming a
// digest that is not one (edited by hand, written by something else) never
// leads to a file outside the store.
TEST_F(ContentStoreTest, KeysAndIndexDigestsNeverNameAFileOutsideTheStore) {
  // Joined without a check, content/files/../../secret.bin would be this very file, so reading it
  // would return its bytes.
  write_file(dir.path() / "secret.bin", "secret");
  write_file(content() / "files" / ContentStore::file_name_for(sha256_hex("x")), "x");
  write_file(content() / "index.json", R"({"version":"v1","files":{"subjects/a.js":"../../secret",)"
                                       R"("../../outside.js":")" +
                                           sha256_hex("x") +
                                           R"("},"load":{"index":[],"audience":[]}})");
  store.open_in(dir.path());
  // A digest that is a string of the wrong form does not spoil the whole index, unlike the number
  // in the damaged cases; just that key gives nothing.
  EXPECT_TRUE(store.has_lessons());
  EXPECT_FALSE(store.read("subjects/a.js"));
  // The key is a mere lookup word here: its dots lead nowhere, and the bytes come from the file
  // named by the digest.
  EXPECT_EQ(store.read("../../outside.js"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside.js"));
}

TEST_F(ContentStoreTest, LoadListsNameOnlyFilesUnderSubjects) {
  // The refused keys have stored bytes as well, so an entry missing from the script was dropped
  // for its path and not for a missing file.
  make_store({{"subjects/fbo/a.js", "A"},
              {"js/app.js", "X"},
              {"subjects/../js/app.js", "Y"},
              {"subjects/fbo/./b.js", "B"},
              {"subjects//c.js", "C"},
              {"subjectsx/d.js", "D"},
              {"../../outside.js", "O"}},
             R"json({"index":[
                  {"kind":"script","path":"js/app.js"},
                  {"kind":"script","path":"subjects/../js/app.js"},
                  {"kind":"script","path":"subjects/fbo/./b.js"},
                  {"kind":"script","path":"subjects//c.js"},
                  {"kind":"script","path":"subjectsx/d.js"},
                  {"kind":"script","path":"../../outside.js"},
                  {"kind":"script","path":"subjects/fbo/a.js"}],
                 "audience":[]})json");
  EXPECT_EQ(store.script("index"),
            std::string(kLessonScriptHeading) +
                "document.write('<script src=\"subjects/fbo/a.js\"><\\/script>');\n");

  // A key needs something after subjects/, in exactly that letter case, and no part of it may be
  // empty, a single dot or a double dot.
  const std::pair<const char*, bool> keys[] = {
      {"subjects/fbo/a.js", true}, {"subjects/a", true},     {"subjects/", false},
      {"subjects", false},         {"js/app.js", false},     {"/subjects/a.js", false},
      {"subjects/../a", false},    {"subjects/a/..", false}, {"subjects/./a", false},
      {"subjects//a", false},      {"Subjects/a.js", false},
  };
  for (const auto& [key, allowed] : keys) EXPECT_EQ(is_lesson_key(key), allowed) << key;

  // The same rule holds for what a service sends.
  LoadLists lists = load_lists_from(Json::parse(R"({"index":[{"kind":"script","path":"js/app.js"},
      {"kind":"script","path":"subjects/fbo/a.js"}],"audience":[{"kind":"style","path":"subjects/../x.css"}]})"));
  // The filter already applies while the lists are parsed, before any store is involved. nullopt
  // stands for an entry without a media field.
  EXPECT_EQ(lists.index, (std::vector<LoadEntry>{{"script", "subjects/fbo/a.js", std::nullopt}}));
  EXPECT_TRUE(lists.audience.empty());
}

TEST_F(ContentStoreTest, OpeningRemovesTheTemporaryFilesACrashLeft) {
  make_store({{"subjects/fbo/a.js", "alpha"}}, R"({"index":[],"audience":[]})");
  const std::string kept = ContentStore::file_name_for(sha256_hex("alpha"));
  // Half-written files carry .tmp- after the final name, both in the files folder and beside the
  // index.
  write_file(content() / "files" / (kept + ".tmp-4242-0"), "half");
  write_file(content() / "index.json.tmp-4242-1", "{\"vers");
  // make_store has opened the store once already; this second opening is the one that must clear
  // the leftovers.
  store.open_in(dir.path());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(content()))
    left.push_back(std::filesystem::relative(e.path(), content()).string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"files", "files/" + kept, "index.json"}));
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
}

TEST_F(ContentStoreTest, OpenUsesTheDataFolderSetting) {
  make_store({{"subjects/fbo/a.js", "alpha"}}, R"({"index":[],"audience":[]})");
  ContentStore fresh;
  ::setenv("LUMEVO_DATA_DIR", dir.path().c_str(), 1);
  // The variable is needed just for this call. It is removed straight after, so the checks below
  // show that the store remembers its folder, and later tests do not inherit the setting.
  fresh.open();
  ::unsetenv("LUMEVO_DATA_DIR");
  EXPECT_EQ(fresh.content_folder(), content());
  EXPECT_EQ(fresh.read("subjects/fbo/a.js"), "alpha");
}

TEST(ContentIndexLine, IsOneLineWithKeysInTheStoredOrder) {
  ContentIndex index;
  index.version = "v9";
  // Given as b then a, but the line must come out as a then b: files are written in key order,
  // while the load lists keep the order they were given.
  index.files = {{"subjects/b.js", "bb"}, {"subjects/a.js", "aa"}};
  index.load.index = {{"style", "subjects/s.css", "print"},
                      {"script", "subjects/a.js", std::nullopt}};
  index.load.audience = {{"script", "subjects/b.js", std::nullopt}};
  const std::string line = index_line(index);
  EXPECT_EQ(
      line,
      R"({"version":"v9","files":{"subjects/a.js":"aa","subjects/b.js":"bb"},)"
      R"("load":{"index":[{"kind":"style","path":"subjects/s.css","media":"print"},)"
      R"({"kind":"script","path":"subjects/a.js"}],"audience":[{"kind":"script","path":"subjects/b.js"}]}})");
  // The round trip must lose nothing, including the absent media. Neither function minds that aa
  // and bb are not digests.
  EXPECT_EQ(parse_index(line), index);
}

}  // namespace
}  // namespace lumevo
