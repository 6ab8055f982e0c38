// The lesson download against the real lumevo-service on loopback.
#include <gtest/gtest.h>

#include "content/content_sync.h"
#include "service_process.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::closed_port;
using testing::read_file;
using testing::ServiceProcess;
using testing::TempDir;
using testing::write_file;

// Runs downloads from a real service into a store of its own. The lesson folder plays the server
// side and the data folder the app side, so a test changes one and checks the other.
class ContentServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LUMEVO_SERVICE_BINARY)) {
      GTEST_SKIP() << "lumevo-service is not built yet (" << LUMEVO_SERVICE_BINARY << ")";
    }
    put("subjects/fbo/decks/fbo-t1w1.js", "registerDeck('fbo-t1w1');");
    // The length is given because the text holds zero bytes: 4 + 4 + 4 = 12. Without it the string
    // would end after RIFF.
    put("subjects/fbo/pictures/plate.webp", std::string("RIFF\0\0\0\0WEBP", 12));
    put("subjects/fbo/style.css", ".fbo{}");
    // The picture is in neither load list, yet it is downloaded with the rest, hence the count of
    // 3 in the tests.
    write_file(lessons.path() / "manifest.json", R"({"version":"2024.1","load":{
        "index":[{"kind":"style","path":"subjects/fbo/style.css","media":"print"},
                 {"kind":"script","path":"subjects/fbo/decks/fbo-t1w1.js"}],
        "audience":[{"kind":"script","path":"subjects/fbo/decks/fbo-t1w1.js"}]}})");
    service.emplace(LUMEVO_SERVICE_BINARY, lessons.path());
    ASSERT_FALSE(service->base().empty()) << "lumevo-service did not say where it listens";
    store.open_in(data.path());
  }
  void TearDown() override { service.reset(); }

  void put(const std::string& key, const std::string& bytes) { write_file(lessons.path() / key, bytes); }
  // The service lists edits to its folder only after a rescan; a fresh start is one to wait for.
  void restart_service() {
    // emplace destroys the old process object before it makes the new one. The address may differ
    // afterwards, so sync() asks for base() again on each call.
    service.emplace(LUMEVO_SERVICE_BINARY, lessons.path());
    ASSERT_FALSE(service->base().empty()) << "lumevo-service did not start again";
  }
  // Where the store keeps a key's bytes now: under their digest.
  std::filesystem::path stored(const std::string& key) const {
    // at() throws for a key the index does not hold, so call this while the key is still listed.
    return data.path() / "content" / "files" / ContentStore::file_name_for(store.index()->files.at(key));
  }
  // Client and download are made anew for each run, so the store is what carries over from one run
  // to the next.
  Json sync_with(std::vector<std::string> bases) {
    ServiceClient client(std::move(bases));
    LessonDownload download(store, client);
    return download.sync();
  }
  Json sync() { return sync_with({service->base()}); }

  TempDir lessons;
  TempDir data;
  std::optional<ServiceProcess> service;
  ContentStore store;
};

TEST_F(ContentServiceTest, AStoreThatMatchesTheListDownloadsNothing) {
  EXPECT_EQ(sync(), (Json{{"ok", true}, {"downloaded", 3}, {"removed", 0}, {"files", 3}, {"version", "2024.1"}}));
  EXPECT_EQ(store.script("audience"), std::string(kLessonScriptHeading) +
                                          "document.write('<script src=\"subjects/fbo/decks/fbo-t1w1.js\"><\\/script>');\n");
  const auto index_json = read_file(data.path() / "content" / "index.json");
  EXPECT_EQ(sync(), (Json{{"ok", true}, {"downloaded", 0}, {"removed", 0}, {"files", 3}, {"version", "2024.1"}}));
  // The second run finds nothing to do, and the saved index must still hold the same bytes.
  EXPECT_EQ(read_file(data.path() / "content" / "index.json"), index_json);
}

TEST_F(ContentServiceTest, AFileDeletedByHandIsDownloadedAgain) {
  ASSERT_EQ(sync()["ok"], true);
  // The index still names this file with the right digest, so comparing the lists alone would miss
  // the loss; the run must also notice that the bytes are gone.
  std::filesystem::remove(stored("subjects/fbo/style.css"));
  EXPECT_EQ(sync()["downloaded"], 1);
  EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
}

TEST_F(ContentServiceTest, ChangedFilesAreDownloadedAndUnlistedOnesRemoved) {
  ASSERT_EQ(sync()["ok"], true);
  put("subjects/fbo/decks/fbo-t1w1.js", "registerDeck('fbo-t1w1', 2);");
  // The path is taken before the second run, because afterwards the key is no longer in the index
  // and the lookup would throw.
  const auto plate = stored("subjects/fbo/pictures/plate.webp");
  std::filesystem::remove(lessons.path() / "subjects/fbo/pictures/plate.webp");
  restart_service();
  // The changed script is the 1 download and the picture the 1 removal. The script's key stays
  // listed, so its old version is not counted as removed.
  EXPECT_EQ(sync(), (Json{{"ok", true}, {"downloaded", 1}, {"removed", 1}, {"files", 2}, {"version", "2024.1"}}));
  EXPECT_EQ(store.read("subjects/fbo/decks/fbo-t1w1.js"), "registerDeck('fbo-t1w1', 2);");
  EXPECT_FALSE(store.read("subjects/fbo/pictures/plate.webp"));
  EXPECT_FALSE(std::filesystem::exists(plate));
}

TEST_F(ContentServiceTest, AnEmptyListEmptiesTheStore) {
  ASSERT_EQ(sync()["ok"], true);
  std::filesystem::remove_all(lessons.path() / "subjects");
  // The empty folder is put back and manifest.json was never touched, so the version in the answer
  // stays the same.
  std::filesystem::create_directories(lessons.path() / "subjects");
  restart_service();
  EXPECT_EQ(sync(), (Json{{"ok", true}, {"downloaded", 0}, {"removed", 3}, {"files", 0}, {"version", "2024.1"}}));
  EXPECT_FALSE(store.has_lessons());
  EXPECT_TRUE(std::filesystem::is_empty(data.path() / "content" / "files"));
  // The manifest still names lesson files to load, but none is stored, so no tag is written.
  EXPECT_EQ(store.script("index"), kLessonScriptHeading);
}

TEST_F(ContentServiceTest, TheFallbackAnswersWhenThePrimaryIsDown) {
  const std::string down = "http://127.0.0.1:" + std::to_string(closed_port());
  // The addresses are tried in order: the first has no listener, so the second serves all 3 files.
  EXPECT_EQ(sync_with({down, service->base()})["downloaded"], 3);
  EXPECT_EQ(sync_with({down, down}), (Json{{"ok", false}, {"offline", true}}));
  // An offline run leaves the lessons from the run before it in place.
  EXPECT_TRUE(store.has_lessons());
}

}  // namespace
}  // namespace lumevo
