// The update feed served from a folder (each request's bytes answered by a
// running server without a socket): the feed and release files come back
// whole with their lengths, and no address reaches anything outside the folder.
#include "update_feed.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "content_service.h"
#include "http_server.h"
#include "temp_folder.h"

namespace lumevo::service {
namespace {

using test_support::TempFolder;

constexpr const char* kSecret = "THE-SECRET-OUTSIDE-THE-FEED";
constexpr const char* kFeed =
    R"({"version":"0.5.9","notes":"Faster printing.","url":"http://127.0.0.1/updates/lumevo/lumevo-0.5.9-linux-x86_64.tar.gz","signature":"untrusted comment: x"})";

struct Answer {
  int status = 0;
  std::string head;
  std::string body;
};

class UpdateFeedServer : public ::testing::Test {
 protected:
  void SetUp() override {
    lessons_.write("manifest.json", R"({"version":"1","load":{"index":[],"audience":[]}})");
    // The feed folder sits inside a parent holding the secret, so a path that
    // climbs one step would find it.
    feed_dir_ = root_.path() / "updates";
    root_.write("secret.txt", kSecret);
    root_.write("updates/latest.json", kFeed);
    release_ = std::string("\x1f\x8b\x08\0binary\0bytes\r\n\r\nend", 24);
    root_.write("updates/lumevo-0.5.9-linux-x86_64.tar.gz", release_);
    root_.write("updates/lumevo-0.5.9-linux-x86_64.tar.gz.minisig", "untrusted comment: sig\n");
    root_.write("updates/.latest.json.partial", kSecret);
    root_.write("updates/sub/inner.txt", kSecret);
    std::filesystem::create_symlink(root_.path() / "secret.txt", feed_dir_ / "link-out");
    std::filesystem::create_symlink("latest.json", feed_dir_ / "link-in");
    ASSERT_EQ(::mkfifo((feed_dir_ / "pipe").c_str(), 0600), 0);

    auto feed = UpdateFeed::open(feed_dir_);
    ASSERT_TRUE(feed) << feed.error().message;
    feed_ = std::make_unique<UpdateFeed>(std::move(*feed));
    content_ = std::make_unique<ContentService>(lessons_.path());
    ServerOptions options;
    options.rescan_interval = std::chrono::milliseconds(0);
    server_ = std::make_unique<HttpServer>(*content_, options, feed_->routes());
    // Bodies from files are only written while the server runs.
    auto port = server_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    thread_ = std::thread([this] { server_->run(); });
    while (!server_->running()) std::this_thread::yield();
  }
  void TearDown() override {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  Answer get(const std::string& target) {
    const std::string raw = server_->answer_bytes("GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    Answer answer;
    const std::size_t split = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.1 ", 0) != 0 || split == std::string::npos) return answer;
    answer.status = std::stoi(raw.substr(9, 3));
    answer.head = raw.substr(0, split);
    answer.body = raw.substr(split + 4);
    return answer;
  }

  TempFolder root_{"lumevo-feed"};
  TempFolder lessons_{"lumevo-feed-lessons"};
  std::filesystem::path feed_dir_;
  std::string release_;
  std::unique_ptr<UpdateFeed> feed_;
  std::unique_ptr<ContentService> content_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
};

TEST_F(UpdateFeedServer, ServesTheFeedAsWrittenAndUncached) {
  const Answer answer = get("/updates/lumevo/latest.json");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, kFeed);
  EXPECT_NE(answer.head.find("Content-Type: application/json"), std::string::npos) << answer.head;
  EXPECT_NE(answer.head.find("Cache-Control: no-cache"), std::string::npos) << answer.head;
}

TEST_F(UpdateFeedServer, ServesAReleaseWholeWithItsLength) {
  const Answer answer = get("/updates/lumevo/lumevo-0.5.9-linux-x86_64.tar.gz");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, release_);
  EXPECT_NE(answer.head.find("Content-Length: " + std::to_string(release_.size())),
            std::string::npos)
      << answer.head;
  EXPECT_NE(answer.head.find("application/octet-stream"), std::string::npos);
  EXPECT_EQ(get("/updates/lumevo/lumevo-0.5.9-linux-x86_64.tar.gz.minisig").status, 200);
}

TEST_F(UpdateFeedServer, ANewlyPublishedFeedIsServedAtOnce) {
  const std::string newer = R"({"version":"0.6.0"})";
  root_.write("updates/.next", newer);
  std::filesystem::rename(feed_dir_ / ".next", feed_dir_ / "latest.json");
  EXPECT_EQ(get("/updates/lumevo/latest.json").body, newer);
}

TEST_F(UpdateFeedServer, NothingOutsideTheFolderNorHiddenInItIsServed) {
  const char* const targets[] = {
      "/updates/lumevo/../secret.txt",
      "/updates/lumevo/..%2Fsecret.txt",
      "/updates/lumevo/%2E%2E%2Fsecret.txt",
      "/updates/lumevo/..",
      "/updates/lumevo/%2Fetc%2Fpasswd",
      "/updates/lumevo/link-out",              // a link to the secret
      "/updates/lumevo/link-in",               // links are not followed at all
      "/updates/lumevo/.latest.json.partial",  // a publisher's half-written file
      "/updates/lumevo/sub",                   // a folder
      "/updates/lumevo/sub/inner.txt",
      "/updates/lumevo/sub%2Finner.txt",
      "/updates/lumevo/pipe",  // would block a reader
      "/updates/lumevo/missing.tar.gz",
      "/updates/secret.txt",
      "/updates/lumevo/",
  };
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    const Answer answer = get(target);
    EXPECT_EQ(answer.status, 404) << answer.head;
    EXPECT_EQ(answer.body.find(kSecret), std::string::npos);
    EXPECT_EQ(answer.body.find("root:"), std::string::npos);
  }
}

TEST(UpdateFeedNames, OnlyPlainNamesInTheFolderAreServable) {
  struct Case {
    const char* name;
    bool servable;
  };
  const Case cases[] = {
      {"latest.json", true},
      {"lumevo-0.5.9-linux-x86_64.tar.gz", true},
      {"lumevo_0.5.9+build.1_amd64.deb", true},
      {"", false},
      {".", false},
      {"..", false},
      {".hidden", false},
      {"a/b", false},
      {"a\\b", false},
      {"a b", false},
      {"a%2Fb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdateFeed::servable_name(c.name), c.servable) << c.name;
  EXPECT_FALSE(UpdateFeed::servable_name(std::string(129, 'a')));
  EXPECT_TRUE(UpdateFeed::servable_name(std::string(128, 'a')));
}

TEST(UpdateFeedOpen, AMissingFolderSaysWhich) {
  auto feed = UpdateFeed::open("/nonexistent/lumevo-updates");
  ASSERT_FALSE(feed);
  EXPECT_NE(feed.error().message.find("/nonexistent/lumevo-updates"), std::string::npos);
}

}  // namespace
}  // namespace lumevo::service
