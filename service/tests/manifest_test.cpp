/*
 * Checks how manifest text becomes a version and two ordered load lists, index and audience, and
 * how a bad manifest is reported. parse_manifest works on text and read_manifest on a path; both
 * give either a manifest or an error with a message, so the tests check which one they hold before
 * using it. to_json is checked on parsed entries, which covers the way back to JSON.
 */
#include "manifest.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace lumevo::service {
namespace {

// An entry's media is optional, and a JSON null counts the same as leaving it out. When it is not
// set, to_json drops the key and does not write null.
TEST(Manifest, ReadsVersionAndLoadListsInOrder) {
  auto manifest = parse_manifest(R"({"version": "2026.12.1", "load": {
      "index": [{"kind": "script", "path": "subjects/a/b.js"},
                {"kind": "style", "path": "subjects/a/p.css", "media": "print"}],
      "audience": [{"kind": "script", "path": "subjects/a/c.js", "media": null}]}})");
  ASSERT_TRUE(manifest) << manifest.error().message;
  EXPECT_EQ(manifest->version, "2026.12.1");
  ASSERT_EQ(manifest->index.size(), 2u);
  EXPECT_EQ(manifest->index[0].path, "subjects/a/b.js");
  EXPECT_EQ(to_json(manifest->index[0]).dump(), R"({"kind":"script","path":"subjects/a/b.js"})");
  EXPECT_EQ(to_json(manifest->index[1]).dump(),
            R"({"kind":"style","path":"subjects/a/p.css","media":"print"})");
  ASSERT_EQ(manifest->audience.size(), 1u);
  EXPECT_FALSE(manifest->audience[0].media);
}

// Messages are compared whole, so rewording one in the parser means changing its row here. List
// entries are named by their place, counted from 0, as in load.index[0].kind.
TEST(Manifest, BrokenManifestsSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A missing version and one of the wrong type share a message, while a missing list and a list
  // of the wrong type get different ones.
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"version\": ", "not JSON"},
      {"[]", "not a JSON object"},
      {R"({"load": {"index": [], "audience": []}})", "version is not a text"},
      {R"({"version": 3, "load": {"index": [], "audience": []}})", "version is not a text"},
      {R"({"version": "1"})", "load is not an object"},
      {R"({"version": "1", "load": {"index": []}})", "load.audience is missing"},
      {R"({"version": "1", "load": {"index": {}, "audience": []}})", "load.index is not a list"},
      {R"({"version": "1", "load": {"index": ["a.js"], "audience": []}})", "load.index[0] is not an object"},
      {R"({"version": "1", "load": {"index": [], "audience": [{"kind": "script"}]}})",
       "load.audience[0].path is not a text"},
      {R"({"version": "1", "load": {"index": [{"path": "a.js"}], "audience": []}})",
       "load.index[0].kind is not a text"},
      {R"({"version": "1", "load": {"index": [{"kind": "style", "path": "a.css", "media": 1}], "audience": []}})",
       "load.index[0].media is not a text"},
  };
  for (const Case& c : cases) {
    auto manifest = parse_manifest(c.text);
    ASSERT_FALSE(manifest) << c.text;
    EXPECT_EQ(manifest.error().message, c.error) << c.text;
  }
}

// The temporary folder's path differs between runs, so only the file name is looked for in the
// message.
TEST(Manifest, MissingFileNamesThePath) {
  test_support::TempFolder folder;
  auto manifest = read_manifest(folder.path() / "manifest.json");
  ASSERT_FALSE(manifest);
  EXPECT_NE(manifest.error().message.find("manifest.json"), std::string::npos);
}

}  // namespace
}  // namespace lumevo::service
