// Lessons from a folder written by `lumevo-service publish`: served by a plain
// static web server, or taken from a USB drive with no network at all, with
// the same checks as a download from the service, and never older than the
// lessons already on the computer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "content/content_sync.h"
#include "core/sha256.h"
#include "fake_service.h"
#include "service_process.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::LocalServer;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Python's own static file server on a free loopback port: any plain web
// server must do. "Serving HTTP on 127.0.0.1 port 43125 (http://...) ..."
class PythonStaticServer {
 public:
  explicit PythonStaticServer(const std::filesystem::path& folder)
      : process_({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                  "--directory", folder.string()},
                 " port ") {}
  // The list's address in the served folder; empty when the server did not start.
  std::string list_address() const {
    const int port = std::atoi(process_.where().c_str());
    return port > 0 ? "http://127.0.0.1:" + std::to_string(port) + "/lessons.json" : "";
  }

 private:
  testing::ListeningProcess process_;
};

class PublishedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(LUMEVO_SERVICE_BINARY))
      GTEST_SKIP() << "lumevo-service is not built yet";
    if (!testing::DeveloperKeys::tool_installed()) GTEST_SKIP() << "minisign is not installed";
    ASSERT_TRUE(keys.make());
    write_lessons(lessons.path(), "2026.6", "2026-06-01T00:00:00Z");
    store.open_in(data.path());
  }

  static void write_lessons(const std::filesystem::path& folder, const std::string& version,
                            const std::string& date) {
    write_file(folder / "subjects/fbo/decks/fbo-t1w1.js", "registerDeck('fbo-t1w1');");
    write_file(folder / "subjects/fbo/style.css", ".fbo{}");
    write_file(folder / "manifest.json", R"({"version":")" + version + R"(","date":")" + date +
                                             R"(","load":{"index":[{"kind":"script",
        "path":"subjects/fbo/decks/fbo-t1w1.js"}],"audience":[]}})");
  }
  // `lumevo-service publish`; answers its exit status.
  int publish(const std::filesystem::path& from, const std::filesystem::path& out,
              const char* key = "dev.key") const {
    const std::string command = std::string(LUMEVO_SERVICE_BINARY) + " publish --lessons " +
                                from.string() + " --sign-key " + (keys.path() / key).string() +
                                " " + out.string() + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  LessonDownload download(const ServiceClient& client, const char* pub = "dev.pub") {
    return LessonDownload(store, client, ListTrust::with_key(keys.key_line(pub)));
  }
  // Every file of the content folder with its bytes: "nothing changed"
  // compares two of these.
  std::map<std::string, std::string> store_on_disk() const {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(data.path(), ec))
      if (e.is_regular_file()) files[e.path().string()] = *read_file(e.path());
    return files;
  }

  testing::DeveloperKeys keys;
  TempDir lessons;
  TempDir published;
  TempDir data;
  ContentStore store;
};

TEST_F(PublishedFolderTest, APlainStaticServerServesThePublishedFolder) {
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  // Nothing in the folder but the signed list and the files by digest.
  EXPECT_TRUE(std::filesystem::exists(published.path() / "lessons.json"));
  EXPECT_TRUE(std::filesystem::exists(published.path() / "files" /
                                      sha256_hex("registerDeck('fbo-t1w1');")));
  PythonStaticServer server(published.path());
  ASSERT_FALSE(server.list_address().empty()) << "python3 -m http.server did not start";
  ServiceClient client({server.list_address()});
  auto lessons_download = download(client);
  const OrderedJson answer = lessons_download.sync();
  EXPECT_EQ(answer, (OrderedJson{{"ok", true},
                                 {"downloaded", 2},
                                 {"removed", 0},
                                 {"files", 2},
                                 {"version", "2026.6"}}));
  EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
  EXPECT_NE(store.script("index").find("subjects/fbo/decks/fbo-t1w1.js"), std::string::npos);
  EXPECT_EQ(store.newest_list_date(), "2026-06-01T00:00:00Z");
}

TEST_F(PublishedFolderTest, AFolderIsImportedWithNoNetwork) {
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  ServiceClient nowhere(std::vector<std::string>{});
  auto importer = download(nowhere);
  const OrderedJson answer = importer.import_folder(published.path());
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["downloaded"], 2);
  EXPECT_EQ(store.read("subjects/fbo/decks/fbo-t1w1.js"), "registerDeck('fbo-t1w1');");
  // The same folder again has nothing new.
  EXPECT_EQ(importer.import_folder(published.path())["downloaded"], 0);
}

// Whatever is wrong with the folder, nothing on the computer changes and the
// teacher reads why.
TEST_F(PublishedFolderTest, AFolderThatDoesNotCheckChangesNothing) {
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  ServiceClient nowhere(std::vector<std::string>{});
  ASSERT_EQ(download(nowhere).import_folder(published.path())["ok"], true);
  // A newer publish for the cases to spoil.
  write_file(lessons.path() / "subjects/fbo/style.css", ".fbo{color:red}");
  write_lessons(lessons.path(), "2026.7", "2026-07-01T00:00:00Z");
  write_file(lessons.path() / "subjects/fbo/style.css", ".fbo{color:red}");
  const std::string changed_digest = sha256_hex(".fbo{color:red}");

  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* key = "dev.key";
    std::string_view error = kFolderDamaged;
  };
  const Case cases[] = {
      {"one file changed", [&](const std::filesystem::path& f) {
         write_file(f / "files" / changed_digest, ".fbo{color:blue}");
       }},
      {"one file missing",
       [&](const std::filesystem::path& f) { std::filesystem::remove(f / "files" / changed_digest); }},
      {"a file replaced by a link",
       [&](const std::filesystem::path& f) {
         std::filesystem::remove(f / "files" / changed_digest);
         std::filesystem::create_symlink("/etc/passwd", f / "files" / changed_digest);
       }},
      {"signed with another key", [](const std::filesystem::path&) {}, "other.key"},
      {"the version changed after signing",
       [](const std::filesystem::path& f) {
         Json list = Json::parse(*read_file(f / "lessons.json"));
         list["version"] = "2099.1";
         write_file(f / "lessons.json", list.dump());
       }},
      {"a load list changed after signing",
       [](const std::filesystem::path& f) {
         Json list = Json::parse(*read_file(f / "lessons.json"));
         list["load"]["audience"] = list["load"]["index"];
         write_file(f / "lessons.json", list.dump());
       }},
      {"no list at all",
       [](const std::filesystem::path& f) { std::filesystem::remove(f / "lessons.json"); },
       "dev.key", kNotALessonFolder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    ASSERT_EQ(publish(lessons.path(), folder.path(), c.key), 0);
    c.spoil(folder.path());
    const auto before = store_on_disk();
    ServiceClient none(std::vector<std::string>{});
    EXPECT_EQ(download(none).import_folder(folder.path()),
              (OrderedJson{{"ok", false}, {"error", std::string(c.error)}}));
    EXPECT_EQ(store_on_disk(), before);
    EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
  }
}

// An older list, even one the developer signed, never replaces a newer one:
// not from a folder, not from a static server, not from the service.
TEST_F(PublishedFolderTest, AnOlderListIsRefusedWhereverItComesFrom) {
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  ServiceClient nowhere(std::vector<std::string>{});
  ASSERT_EQ(download(nowhere).import_folder(published.path())["ok"], true);

  TempDir older_lessons;
  TempDir older;
  write_lessons(older_lessons.path(), "2026.5", "2026-05-01T00:00:00Z");
  write_file(older_lessons.path() / "subjects/fbo/style.css", ".fbo{old}");
  ASSERT_EQ(publish(older_lessons.path(), older.path()), 0);
  const auto before = store_on_disk();
  const OrderedJson refused{{"ok", false}, {"error", std::string(kOlderLessons)}};

  EXPECT_EQ(download(nowhere).import_folder(older.path()), refused);
  PythonStaticServer server(older.path());
  ASSERT_FALSE(server.list_address().empty());
  ServiceClient mirror({server.list_address()});
  EXPECT_EQ(download(mirror).sync(), refused);
  testing::ServiceProcess service(LUMEVO_SERVICE_BINARY, older_lessons.path(),
                                  keys.path() / "dev.key");
  ASSERT_FALSE(service.base().empty());
  ServiceClient stale_service({service.base()});
  EXPECT_EQ(download(stale_service).sync(), refused);
  EXPECT_EQ(store_on_disk(), before);
  EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
}

// A static server that honours Range, counts every byte it sends, and cuts
// the first answer for one file half-way.
class CuttingServer {
 public:
  CuttingServer(const std::filesystem::path& folder, std::string cut_name) {
    server_.Get(R"(/(.*))", [this, folder, cut_name](const httplib::Request& req,
                                                       httplib::Response& res) {
      const std::string name = req.matches[1];
      if (name.find("..") != std::string::npos) {
        res.status = 404;
        return;
      }
      auto bytes = read_file(folder / name);
      if (!bytes) {
        res.status = 404;
        return;
      }
      auto shared = std::make_shared<std::string>(std::move(*bytes));
      const bool cut = name.ends_with(cut_name) && !cut_done_.exchange(true);
      res.status = req.has_header("Range") ? 206 : 200;
      res.set_content_provider(
          shared->size(), "application/octet-stream",
          [this, shared, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            std::size_t n = std::min<std::size_t>(length, 256 << 10);
            if (cut && offset >= shared->size() / 2) return false;  // drop the connection
            served_ += n;
            return sink.write(shared->data() + offset, n);
          });
    });
    local_.emplace(server_);
  }
  std::string base() const { return local_->base(); }
  std::uint64_t served() const { return served_; }

 private:
  httplib::Server server_;
  std::atomic<bool> cut_done_{false};
  std::atomic<std::uint64_t> served_{0};
  std::optional<LocalServer> local_;
};

TEST_F(PublishedFolderTest, ADownloadCutHalfWayContinuesWhereItStopped) {
  constexpr std::size_t kBig = 40u << 20;
  std::string big(kBig, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  write_file(lessons.path() / "subjects/fbo/video/welcome.webm", big);
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  std::uint64_t folder_bytes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(published.path()))
    if (e.is_regular_file()) folder_bytes += e.file_size();

  CuttingServer server(published.path(), sha256_hex(big));
  ServiceClient client({server.base() + "/lessons.json"});
  auto lessons_download = download(client);
  EXPECT_EQ(lessons_download.sync(), (OrderedJson{{"ok", false}, {"offline", true}}));
  EXPECT_FALSE(store.has_lessons());

  const OrderedJson answer = lessons_download.sync();
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(store.read("subjects/fbo/video/welcome.webm"), big);
  RecordProperty("bytes_served", std::to_string(server.served()));
  RecordProperty("folder_bytes", std::to_string(folder_bytes));
  EXPECT_LT(server.served(), folder_bytes * 13 / 10)
      << server.served() << " bytes served for a folder of " << folder_bytes;
  // The part kept to continue from went once the file was whole.
  for (const auto& e : std::filesystem::directory_iterator(data.path() / "content" / "files"))
    EXPECT_NE(e.path().extension(), kPartialSuffix) << e.path();
}

// A part on the disk that is not the start of the file (a file changed on
// the server between two runs) fails the digest, is dropped, and the run
// after starts the file afresh.
TEST_F(PublishedFolderTest, APartThatIsNotTheFilesStartIsDroppedAfterTheDigestFails) {
  ASSERT_EQ(publish(lessons.path(), published.path()), 0);
  const std::string digest = sha256_hex(".fbo{}");
  write_file(data.path() / "content" / "files" / (digest + ".bin.part"), "X");
  CuttingServer server(published.path(), "never-cut");
  ServiceClient client({server.base() + "/lessons.json"});
  auto lessons_download = download(client);
  EXPECT_EQ(lessons_download.sync(), (OrderedJson{{"ok", false}, {"error", kLessonDamaged}}));
  EXPECT_EQ(lessons_download.sync()["ok"], true);
  EXPECT_EQ(store.read("subjects/fbo/style.css"), ".fbo{}");
}

}  // namespace
}  // namespace lumevo
