// The lesson download against a local stand-in service that makes the faults
// on purpose.
#include "content/content_sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stop_token>
#include <thread>

#include "fake_service.h"

namespace lumevo {
namespace {

using testing::FakeFile;
using testing::FakeService;
using testing::read_file;
using testing::TempDir;

class ContentSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.open_in(dir.path());
    service.files = {{"subjects/fbo/a.js", {"alpha"}}, {"subjects/fbo/b.css", {"bravo!"}}};
  }
  std::filesystem::path content() const { return dir.path() / "content"; }
  // Where bytes are stored: under the digest of the bytes themselves.
  std::filesystem::path stored(const std::string& bytes) const {
    return content() / "files" / ContentStore::file_name_for(sha256_hex(bytes));
  }
  // Everything in the files folder, temporary files included.
  // The stored files; the part of a cut transfer kept to continue from is
  // not one of them.
  std::vector<std::string> folder_listing() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(content() / "files", ec)) {
      if (e.path().extension() == kPartialSuffix) continue;
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir;
  ContentStore store;
  FakeService service;
  ServiceClient client{std::vector<std::string>{service.base()}};
  LessonDownload download{store, client};
};

TEST_F(ContentSyncTest, FirstSyncStoresEveryFileInListOrderAndWritesTheIndex) {
  service.order = {"subjects/fbo/b.css", "subjects/fbo/a.js"};
  service.version = "2024.2";
  service.load =
      Json::parse(R"({"audience":[{"path":"subjects/fbo/a.js","kind":"script","extra":1}],
                                 "index":[{"kind":"style","path":"subjects/fbo/b.css","media":"print"},
                                          {"kind":"script"}, 7]})");
  Json answer = download.sync();
  EXPECT_EQ(
      answer,
      (Json{{"ok", true}, {"downloaded", 2}, {"removed", 0}, {"files", 2}, {"version", "2024.2"}}));
  EXPECT_EQ(service.requests(), service.order);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
  EXPECT_EQ(read_file(stored("bravo!")), "bravo!");
  EXPECT_EQ(
      read_file(content() / "index.json"),
      R"({"version":"2024.2","files":{"subjects/fbo/a.js":")" + sha256_hex("alpha") +
          R"(","subjects/fbo/b.css":")" + sha256_hex("bravo!") +
          R"("},"load":{"index":[{"kind":"style","path":"subjects/fbo/b.css","media":"print"}],)"
          R"("audience":[{"kind":"script","path":"subjects/fbo/a.js"}]}})");
  EXPECT_EQ(
      download.progress_answer(),
      (OrderedJson{
          {"progress",
           {{"running", false}, {"done", 2}, {"total", 2}, {"bytes", 11}, {"bytes_total", 11}}},
          {"hasLessons", true}}));

  // What was written is what the next start reads.
  ContentStore reopened;
  reopened.open_in(dir.path());
  EXPECT_EQ(*reopened.index(), *store.index());
}

TEST_F(ContentSyncTest, ListKeysAreNeverUsedAsPaths) {
  service.files = {{"../../escape.js", {"e"}}, {"/etc/passwd", {"p"}}};
  EXPECT_EQ(download.sync()["ok"], true);
  std::vector<std::string> expected{ContentStore::file_name_for(sha256_hex("e")),
                                    ContentStore::file_name_for(sha256_hex("p"))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_listing(), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.js"));
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.js"));
}

// Each fault stops the run with its answer and leaves the store as it was:
// the index in memory and on disk, the files stored before, no stray files.
TEST_F(ContentSyncTest, FaultsStopTheRunAndLeaveTheStoreAsItWas) {
  ASSERT_EQ(download.sync()["ok"], true);
  const auto index_before = read_file(content() / "index.json");
  const auto held_before = store.index();
  const auto listing_before = folder_listing();

  struct Case {
    const char* name;
    std::function<void(FakeService&)> fault;
    OrderedJson answer;
  };
  const OrderedJson not_understood{{"ok", false}, {"error", kNotUnderstood}};
  const std::vector<Case> cases = {
      {"digest in upper case", [](FakeService& s) { s.upper_case_digests = true; },
       OrderedJson{{"ok", false}, {"error", kLessonDamaged}}},
      {"bytes differ from the digest",
       [](FakeService& s) {
         s.list_body = s.list_json().dump();
         s.files["subjects/fbo/new.js"].bytes = "tampered";
       },
       OrderedJson{{"ok", false}, {"error", kLessonDamaged}}},
      {"captive portal page",
       [](FakeService& s) {
         s.list_body = "<!doctype html><title>Wi-Fi login</title>";
         s.list_type = "text/html";
       },
       not_understood},
      {"answer without a file list", [](FakeService& s) { s.list_body = R"({"version":"v3"})"; },
       not_understood},
      {"file answer 500", [](FakeService& s) { s.files["subjects/fbo/new.js"].status = 500; },
       OrderedJson{{"ok", false}, {"error", kLessonNotDownloaded}}},
      {"file answer 404",
       [](FakeService& s) {
         s.list_body = s.list_json().dump();
         s.files.erase("subjects/fbo/new.js");
       },
       OrderedJson{{"ok", false}, {"error", kLessonNotDownloaded}}},
      {"connection drops in the middle of a file",
       [](FakeService& s) { s.files["subjects/fbo/new.js"].cut = true; },
       OrderedJson{{"ok", false}, {"offline", true}}},
      {"body longer than its listed size",
       [](FakeService& s) {
         Json list = s.list_json();
         for (auto& f : list["files"])
           if (f["path"] == "subjects/fbo/new.js") f["size"] = 1000;
         s.list_body = list.dump();
       },
       OrderedJson{{"ok", false}, {"error", kLessonDamaged}}},
      {"more bytes than the disk has free",
       [](FakeService& s) {
         Json list = s.list_json();
         for (auto& f : list["files"])
           if (f["path"] == "subjects/fbo/new.js") f["size"] = std::uint64_t{1} << 62;
         s.list_body = list.dump();
       },
       OrderedJson{{"ok", false}, {"error", kNoRoomForLessons}}},
      {"list answer of many megabytes",
       [](FakeService& s) {
         Json list = s.list_json();
         list["padding"] = std::string(kMaxAnswerBytes, ' ');
         s.list_body = list.dump();
       },
       not_understood},
      {"list refused with reasons",
       [](FakeService& s) {
         s.list_status = 403;
         s.list_body = R"({"reason":"blocked","error":"This computer is blocked."})";
       },
       OrderedJson{{"ok", false}, {"reason", "blocked"}, {"error", "This computer is blocked."}}},
      {"list refused without reasons",
       [](FakeService& s) {
         s.list_status = 503;
         s.list_body = "Service Unavailable";
       },
       OrderedJson{{"ok", false}, {"reason", nullptr}, {"error", kNotUnderstood}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService faulty;
    faulty.files = service.files;
    faulty.files["subjects/fbo/new.js"] = {std::string(1 << 20, 'n')};
    c.fault(faulty);
    ServiceClient faulty_client({faulty.base()});
    LessonDownload faulty_download(store, faulty_client);

    EXPECT_EQ(faulty_download.sync(), c.answer);
    EXPECT_EQ(store.index(), held_before);
    EXPECT_EQ(read_file(content() / "index.json"), index_before);
    EXPECT_EQ(folder_listing(), listing_before);
    EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
    EXPECT_FALSE(faulty_download.progress().running);
  }
}

TEST_F(ContentSyncTest, AStoreThatCannotBeWrittenReportsTheSystemsText) {
  // Root may write anywhere, but nobody can make a folder inside a file.
  testing::write_file(dir.path() / "plain-file", "not a folder");
  ContentStore blocked;
  blocked.open_in(dir.path() / "plain-file" / "data");
  LessonDownload blocked_download(blocked, client);

  Json answer = blocked_download.sync();
  EXPECT_EQ(answer["ok"], false);
  const std::string error = answer.value("error", "");
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  EXPECT_NE(error.find("plain-file"), std::string::npos) << error;
  EXPECT_FALSE(blocked.has_lessons());
  // The flag was cleared: the next run starts rather than answering busy.
  EXPECT_EQ(blocked_download.sync()["ok"], false);
  EXPECT_FALSE(blocked_download.sync().contains("busy"));
}

TEST_F(ContentSyncTest, AnIndexThatCannotBeSavedStillLeavesTheStoreRightInMemory) {
  std::filesystem::create_directories(content() / "index.json" / "in-the-way");
  EXPECT_EQ(download.sync()["ok"], true);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(content()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"files", "index.json",
                                            "newest-list.json"}));  // no temporary file stays behind
}

TEST_F(ContentSyncTest, ASecondSyncWhileOneRunsIsBusy) {
  service.files = {{"subjects/fbo/a.js", {"alpha"}}};
  service.hold = true;
  Json first;
  std::thread running([&] { first = download.sync(); });
  service.wait_until_holding();

  EXPECT_EQ(download.sync(), (OrderedJson{{"ok", false}, {"busy", true}}));
  EXPECT_EQ(download.progress_answer(),
            (OrderedJson{
                {"progress",
                 {{"running", true}, {"done", 0}, {"total", 1}, {"bytes", 0}, {"bytes_total", 5}}},
                {"hasLessons", false}}));
  service.release();
  running.join();
  EXPECT_EQ(first["ok"], true);
  EXPECT_EQ(download.sync()["downloaded"], 0);
}

// A run that stops after some files are stored must leave every key the saved
// index names serving the bytes of its digest, on the next start as now.
TEST_F(ContentSyncTest, AFailedRunNeverMixesNewBytesIntoTheOldIndex) {
  ASSERT_EQ(download.sync()["ok"], true);
  service.order = {"subjects/fbo/a.js", "subjects/fbo/b.css"};
  service.files["subjects/fbo/a.js"] = {"alpha, second edition"};
  service.files["subjects/fbo/b.css"] = {"bravo, second edition", 500};

  EXPECT_EQ(download.sync(), (OrderedJson{{"ok", false}, {"error", kLessonNotDownloaded}}));
  ContentStore reopened;
  reopened.open_in(dir.path());
  for (const ContentStore* s : {&store, &reopened}) {
    EXPECT_EQ(s->read("subjects/fbo/a.js"), "alpha");
    EXPECT_EQ(s->read("subjects/fbo/b.css"), "bravo!");
  }

  service.files["subjects/fbo/b.css"].status = 200;
  // Both files are fetched at once: a.js is either stored before b.css's
  // failure ends the run, or cut by it and fetched (continued) now.
  const Json again = download.sync();
  EXPECT_EQ(again["ok"], true);
  EXPECT_TRUE(again["downloaded"] == 1 || again["downloaded"] == 2) << again.dump();
  EXPECT_EQ(again["files"], 2);
  EXPECT_EQ(again["removed"], 0);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha, second edition");
  EXPECT_EQ(store.read("subjects/fbo/b.css"), "bravo, second edition");
  // The old versions went once the new index was saved.
  std::vector<std::string> expected{stored("alpha, second edition").filename().string(),
                                    stored("bravo, second edition").filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_listing(), expected);
}

TEST_F(ContentSyncTest, AStoreOfTheKeyNamedLayoutIsDownloadedAgainAndTidied) {
  // The earlier layout: files named by the digest of their key.
  testing::write_file(content() / "files" / (sha256_hex("subjects/fbo/a.js") + ".bin"), "alpha");
  testing::write_file(content() / "files" / (sha256_hex("subjects/fbo/b.css") + ".bin"), "bravo!");
  testing::write_file(content() / "index.json",
                      index_line(ContentIndex{"v0",
                                              {{"subjects/fbo/a.js", sha256_hex("alpha")},
                                               {"subjects/fbo/b.css", sha256_hex("bravo!")}},
                                              {}}));
  store.open_in(dir.path());
  EXPECT_EQ(download.sync()["downloaded"], 2);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "alpha");
  std::vector<std::string> expected{stored("alpha").filename().string(),
                                    stored("bravo!").filename().string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_listing(), expected);
}

TEST_F(ContentSyncTest, KeysWithTheSameBytesShareOneDownload) {
  service.files = {{"subjects/fbo/a.js", {"same"}}, {"subjects/fbo/copy.js", {"same"}}};
  EXPECT_EQ(download.sync()["downloaded"], 1);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "same");
  EXPECT_EQ(store.read("subjects/fbo/copy.js"), "same");
  service.files.erase("subjects/fbo/copy.js");
  EXPECT_EQ(download.sync()["removed"], 1);
  EXPECT_EQ(store.read("subjects/fbo/a.js"), "same");  // its file is still named by the index
}

// Stopping answers cancelled, writes no index and leaves no temporary file,
// wherever the stop comes; the next run completes and fetches only what the
// stopped one did not store.
TEST_F(ContentSyncTest, AStopEndsTheRunWithNothingHalfWritten) {
  service.order = {"subjects/fbo/a.js", "subjects/fbo/b.css"};
  struct Case {
    const char* name;
    std::string hold_only;         // the file being transferred when stop comes
    std::uint64_t in_before_stop;  // files wholly received when stop comes
    std::uint64_t then_downloaded;
  };
  const Case cases[] = {
      {"before the list", "", 0, 2},
      {"inside the first file's transfer", "subjects/fbo/a.js", 0, 2},
      {"inside the second file's transfer", "subjects/fbo/b.css", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir fresh;
    ContentStore fresh_store;
    fresh_store.open_in(fresh.path());
    LessonDownload fresh_download(fresh_store, client);
    std::stop_source stop;
    Json answer;
    if (c.hold_only.empty()) {
      stop.request_stop();
      answer = fresh_download.sync(stop.get_token());
    } else {
      service.hold = true;
      service.hold_only = c.hold_only;
      std::thread running([&] { answer = fresh_download.sync(stop.get_token()); });
      service.wait_until_holding();
      // Files come several at a time: the one before the held one may still
      // be arriving, and the stop is meant to come after it is in.
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (fresh_download.progress().done < c.in_before_stop &&
             std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stop.request_stop();
      running.join();  // without the stop this waits the whole transfer's time limit
      service.release();
    }
    EXPECT_EQ(answer, (Json{{"ok", false}, {"cancelled", true}}));
    EXPECT_FALSE(fresh_store.has_lessons());
    EXPECT_FALSE(std::filesystem::exists(fresh.path() / "content" / "index.json"));
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(fresh.path() / "content" / "files", ec))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();

    EXPECT_EQ(fresh_download.sync()["downloaded"], c.then_downloaded);
    EXPECT_EQ(fresh_store.read("subjects/fbo/b.css"), "bravo!");
  }
}

// Files come several at a time: a fault in one of them while others are in
// flight or done stops the run with its answer, names the file in the log,
// writes no index and leaves no temporary file; only files before the faulty
// one in list order may stay stored, and the next run fetches the rest.
TEST_F(ContentSyncTest, AFaultAmongSeveralFilesInFlightKeepsNothingInTheIndex) {
  struct Case {
    const char* name;
    std::function<void(FakeFile&)> fault;
    OrderedJson answer;
  };
  const std::vector<Case> cases = {
      {"status 500", [](FakeFile& f) { f.status = 500; },
       OrderedJson{{"ok", false}, {"error", kLessonNotDownloaded}}},
      {"bytes that do not match", [](FakeFile& f) { f.bytes[0] = 'X'; },
       OrderedJson{{"ok", false}, {"error", kLessonDamaged}}},
      {"connection cut", [](FakeFile& f) { f.cut = true; },
       OrderedJson{{"ok", false}, {"offline", true}}},
  };
  constexpr int kFiles = 12;
  constexpr int kFaulty = 5;
  auto key = [](int i) { return "subjects/fbo/f" + std::to_string(100 + i) + ".js"; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir fresh;
    ContentStore fresh_store;
    fresh_store.open_in(fresh.path());
    FakeService many;
    for (int i = 0; i < kFiles; ++i) many.files[key(i)] = {std::string(64 << 10, 'a' + i)};
    many.list_body = many.list_json().dump();  // digests of the good bytes
    c.fault(many.files[key(kFaulty)]);
    ServiceClient many_client({many.base()});
    LessonDownload fresh_download(fresh_store, many_client);

    ::testing::internal::CaptureStderr();
    const OrderedJson answer = fresh_download.sync();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer);
    EXPECT_NE(log.find(key(kFaulty)), std::string::npos) << log;
    EXPECT_FALSE(fresh_store.has_lessons());
    EXPECT_FALSE(std::filesystem::exists(fresh.path() / "content" / "index.json"));
    std::set<std::string> before;
    for (int i = 0; i < kFaulty; ++i)
      before.insert(ContentStore::file_name_for(sha256_hex(many.files[key(i)].bytes)));
    std::size_t kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(fresh.path() / "content" / "files")) {
      if (e.path().extension() == kPartialSuffix) continue;  // continued by the next run
      EXPECT_EQ(before.count(e.path().filename().string()), 1u) << e.path();
      ++kept;
    }

    many.files[key(kFaulty)] = {std::string(64 << 10, 'a' + kFaulty)};
    EXPECT_EQ(fresh_download.sync()["downloaded"], kFiles - kept);
    for (int i = 0; i < kFiles; ++i)
      EXPECT_EQ(fresh_store.read(key(i)), many.files[key(i)].bytes) << key(i);
  }
}

}  // namespace
}  // namespace lumevo
