// The service's routes against a real server on a free loopback port.
#include "http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/json.h"
#include "content_service.h"
#include "lesson_scan.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace lumevo::service {
namespace {

using test_support::kSha256Abc;
using test_support::TempFolder;

constexpr const char* kManifest = R"({"version": "2026.12.1", "load": {
    "index": [{"kind": "script", "path": "subjects/fbo/decks/fbo-t1w1.js"},
              {"kind": "style", "path": "subjects/fbo/print.css", "media": "print"}],
    "audience": [{"kind": "script", "path": "subjects/fbo/decks/fbo-t1w1.js"}]}})";

class ServiceServer : public ::testing::Test {
 protected:
  void SetUp() override {
    lessons_.write("manifest.json", kManifest);
    lessons_.write("subjects/fbo/decks/fbo-t1w1.js", "abc");
    lessons_.write("subjects/fbo/print.css", "@page { size: A4; }");
    lessons_.write("subjects/fbo/.hidden.js", "hidden");
    outside_.write("passwd", "root:x:0:0");
    // Only rescans the tests ask for, so what a request sees is known.
    ServerOptions options;
    options.rescan_interval = std::chrono::milliseconds(0);
    start(options);
  }

  void start(const ServerOptions& options) {
    stop();
    content_ = std::make_unique<ContentService>(lessons_.path());
    server_ = std::make_unique<HttpServer>(*content_, options);
    auto port = server_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    port_ = *port;
    thread_ = std::thread([this] { server_->run(); });
    // The socket already listens; waiting for the accept loop makes stop() safe.
    while (!server_->running()) std::this_thread::yield();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }

  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

  void TearDown() override { stop(); }

  httplib::Result post(const char* route, const std::string& body) {
    return client_->Post(route, body, "application/json");
  }
  Json content() {
    auto res = post("/api/app/content", R"({"version":"0.5.8","os":"Linux"})");
    EXPECT_TRUE(res);
    if (!res) return Json();
    EXPECT_EQ(res->status, 200) << res->body;
    return Json::parse(res->body);
  }
  httplib::Result file(const Json& path) {
    return post("/api/app/file",
                Json{{"version", "0.5.8"}, {"os", "Linux"}, {"path", path}}.dump());
  }
  static void expect_refusal(const httplib::Result& res, int status, const char* reason) {
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, status);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    const Json body = Json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    EXPECT_EQ(body.value("reason", ""), reason) << res->body;
    EXPECT_FALSE(body.value("error", "").empty()) << res->body;
  }

  TempFolder lessons_;
  TempFolder outside_;
  std::unique_ptr<ContentService> content_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServiceServer, ContentListsFilesVersionAndLoadLists) {
  const Json answer = content();
  EXPECT_EQ(answer, Json::parse(R"({
    "files": [
      {"path": "subjects/fbo/decks/fbo-t1w1.js", "sha256": ")" +
                                std::string(kSha256Abc) + R"(", "size": 3},
      {"path": "subjects/fbo/print.css", "sha256": ")" +
                                sha256_of_file(lessons_.path() / "subjects/fbo/print.css") +
                                R"(", "size": 19}],
    "version": "2026.12.1",
    "load": {
      "index": [{"kind": "script", "path": "subjects/fbo/decks/fbo-t1w1.js"},
                {"kind": "style", "path": "subjects/fbo/print.css", "media": "print"}],
      "audience": [{"kind": "script", "path": "subjects/fbo/decks/fbo-t1w1.js"}]}})"));
}

TEST_F(ServiceServer, FileAnswersTheListedBytes) {
  auto res = file("subjects/fbo/decks/fbo-t1w1.js");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(res->body, "abc");
}

TEST_F(ServiceServer, FileRefusesEverythingNotListed) {
  fs::create_symlink(outside_.path() / "passwd", lessons_.path() / "subjects/fbo/passwd.js");
  const std::string outside_file = (outside_.path() / "passwd").string();
  const std::string keys[] = {
      "../manifest.json",
      "manifest.json",
      "/etc/passwd",
      outside_file,
      "subjects/../../etc/passwd",
      "subjects/../manifest.json",
      "subjects/fbo/../fbo/decks/fbo-t1w1.js",
      "subjects/fbo/decks/../../../" + outside_.path().filename().string() + "/passwd",
      "subjects%2Ffbo%2Fdecks%2Ffbo-t1w1.js",
      "subjects/fbo/decks/fbo-t1w1.js%00",
      std::string("subjects/fbo/decks/fbo-t1w1.js\0.png", 35),
      "%2e%2e/manifest.json",
      "subjects\\fbo\\decks\\fbo-t1w1.js",
      "./subjects/fbo/decks/fbo-t1w1.js",
      "subjects//fbo/decks/fbo-t1w1.js",
      "SUBJECTS/fbo/decks/fbo-t1w1.js",
      "subjects/fbo/.hidden.js",
      "subjects/fbo/passwd.js",
      "subjects/fbo/unlisted.js",
      "subjects/fbo",
      "",
  };
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    expect_refusal(file(key), 404, "not-found");
  }
}

TEST_F(ServiceServer, MalformedRequestsAreRefusedWithBadRequest) {
  struct Case {
    const char* route;
    const char* body;
  };
  const Case cases[] = {
      {"/api/app/content", "not json"},
      {"/api/app/content", ""},
      {"/api/app/content", "[1, 2]"},
      {"/api/app/file", "<html>"},
      {"/api/app/file", R"({"version": "0.5.8"})"},
      {"/api/app/file", R"({"path": null})"},
      {"/api/app/file", R"({"path": ["subjects/fbo/print.css"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.body);
    expect_refusal(post(c.route, c.body), 400, "bad-request");
  }
}

TEST_F(ServiceServer, UnknownRoutesAndOtherMethodsAnswerJson) {
  expect_refusal(post("/api/app/nothing", "{}"), 404, "not-found");
  expect_refusal(client_->Get("/"), 404, "not-found");
  auto get = client_->Get("/api/app/content");
  expect_refusal(get, 405, "method-not-allowed");
  EXPECT_EQ(get->get_header_value("Allow"), "POST");
  expect_refusal(client_->Put("/api/app/file", "{}", "application/json"), 405,
                 "method-not-allowed");
  expect_refusal(client_->Delete("/api/app/file"), 405, "method-not-allowed");
}

TEST_F(ServiceServer, FolderChangesReachTheContentAnswerAfterARescanOnly) {
  const Json before = content();
  ASSERT_EQ(before["files"].size(), 2u);
  lessons_.write("subjects/fbo/decks/fbo-t1w1.js", "a longer deck");
  lessons_.write("subjects/fbo/pictures/new.webp", "abc");
  fs::remove(lessons_.path() / "subjects/fbo/print.css");

  // Requests answer from the last walk; they never walk the folder themselves.
  EXPECT_EQ(content(), before);
  expect_refusal(file("subjects/fbo/pictures/new.webp"), 404, "not-found");

  server_->rescan();
  const Json answer = content();
  ASSERT_EQ(answer["files"].size(), 2u);
  EXPECT_EQ(answer["files"][0]["path"], "subjects/fbo/decks/fbo-t1w1.js");
  EXPECT_EQ(answer["files"][0]["size"], 13);
  EXPECT_EQ(answer["files"][0]["sha256"],
            sha256_of_file(lessons_.path() / "subjects/fbo/decks/fbo-t1w1.js"));
  EXPECT_EQ(answer["files"][1]["path"], "subjects/fbo/pictures/new.webp");

  EXPECT_EQ(file("subjects/fbo/pictures/new.webp")->body, "abc");
  expect_refusal(file("subjects/fbo/print.css"), 404, "not-found");
}

TEST_F(ServiceServer, BrokenManifestAnswersUnavailableUntilMended) {
  const char* broken[] = {
      "",
      "{\"version\": \"2026.12.2\", ",
      R"({"version": "2026.12.2"})",
      R"({"version": "2026.12.2", "load": {"index": [{"kind": "script"}], "audience": []}})",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    lessons_.write("manifest.json", text);
    server_->rescan();
    expect_refusal(post("/api/app/content", "{}"), 503, "manifest");
  }
  fs::remove(lessons_.path() / "manifest.json");
  server_->rescan();
  expect_refusal(post("/api/app/content", "{}"), 503, "manifest");
  // Files listed by the last scan are still served while the manifest is away.
  EXPECT_EQ(file("subjects/fbo/decks/fbo-t1w1.js")->status, 200);

  lessons_.write("manifest.json", kManifest);
  server_->rescan();
  EXPECT_EQ(content()["version"], "2026.12.1");
}

TEST_F(ServiceServer, FullRescanSeesEditsThatKeptSizeAndTime) {
  const fs::path deck = lessons_.path() / "subjects/fbo/decks/fbo-t1w1.js";
  ASSERT_EQ(content()["files"][0]["sha256"], kSha256Abc);
  const auto mtime = fs::last_write_time(deck);
  lessons_.write("subjects/fbo/decks/fbo-t1w1.js", "xyz");
  fs::last_write_time(deck, mtime);

  server_->rescan();
  EXPECT_EQ(content()["files"][0]["sha256"], kSha256Abc);
  EXPECT_EQ(server_->rescan_all(), 2u);
  EXPECT_EQ(content()["files"][0]["sha256"], sha256_of_file(deck));
}

TEST_F(ServiceServer, TheTimerRescansTheFolder) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(20);
  start(options);
  ASSERT_EQ(content()["files"].size(), 2u);
  lessons_.write("subjects/fbo/pictures/new.webp", "abc");

  // Waits for a walk to come round; the bound is only there to end a broken run.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  Json answer = content();
  while (answer["files"].size() == 2u && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    answer = content();
  }
  ASSERT_EQ(answer["files"].size(), 3u);
  EXPECT_EQ(file("subjects/fbo/pictures/new.webp")->body, "abc");
}

TEST_F(ServiceServer, AFileSwappedForALinkAfterTheScanIsNotFollowed) {
  ASSERT_EQ(file("subjects/fbo/decks/fbo-t1w1.js")->body, "abc");
  // Same size as the scanned file, so only the file's identity tells them apart.
  const fs::path secret = outside_.write("secret.js", "xyz");
  const fs::path deck = lessons_.path() / "subjects/fbo/decks/fbo-t1w1.js";
  fs::remove(deck);
  fs::create_symlink(secret, deck);

  expect_refusal(file("subjects/fbo/decks/fbo-t1w1.js"), 404, "not-found");
  // The next scan sees the link for what it is and leaves it out.
  server_->rescan();
  expect_refusal(file("subjects/fbo/decks/fbo-t1w1.js"), 404, "not-found");
  EXPECT_EQ(content()["files"].size(), 1u);
}

TEST_F(ServiceServer, BodiesOverTheLimitAreRefusedAndTheServerGoesOn) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(0);
  options.max_body = 1024;
  start(options);
  const std::string over(options.max_body + 1, ' ');
  for (const char* route : {"/api/app/content", "/api/app/file", "/api/app/nothing"}) {
    SCOPED_TRACE(route);
    expect_refusal(post(route, "{}" + over), 413, "too-large");
  }
  // A chunked body says no length up front; it is cut off as it comes.
  for (const char* route : {"/api/app/content", "/api/app/nothing"}) {
    SCOPED_TRACE(route);
    std::size_t sent = 0;
    auto chunked = client_->Post(
        route,
        [&](std::size_t, httplib::DataSink& sink) {
          if (sent > 4 * options.max_body) {
            sink.done();
          } else {
            sink.write(over.data(), 100);
            sent += 100;
          }
          return true;
        },
        "application/json");
    expect_refusal(chunked, 413, "too-large");
  }
  auto small_chunks = client_->Post(
      "/api/app/content",
      [](std::size_t, httplib::DataSink& sink) {
        sink.write("{}", 2);
        sink.done();
        return true;
      },
      "application/json");
  ASSERT_TRUE(small_chunks);
  EXPECT_EQ(small_chunks->status, 200);

  EXPECT_EQ(post("/api/app/content", "{}" + std::string(options.max_body - 2, ' '))->status, 200);
  EXPECT_EQ(content()["files"].size(), 2u);
  EXPECT_EQ(file("subjects/fbo/decks/fbo-t1w1.js")->body, "abc");
}

TEST_F(ServiceServer, TheDefaultLimitTakesPictureSizedBodiesOnly) {
  ASSERT_EQ(kMaxRequestBody, 16u * 1024 * 1024);
  // Blank space parses quickly; a picture's Base64 weighs the same.
  const std::string at_limit = "{}" + std::string(kMaxRequestBody - 2, ' ');
  ASSERT_EQ(at_limit.size(), kMaxRequestBody);
  EXPECT_EQ(post("/api/app/content", at_limit)->status, 200);
  expect_refusal(post("/api/app/content", at_limit + " "), 413, "too-large");
  EXPECT_EQ(content()["version"], "2026.12.1");
}

// A raw connection that sends `bytes` and then nothing more: true when the
// server ends the connection (after an answer or without one).
bool dropped_after_sending(int port, const std::string& bytes) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  bool dropped = false;
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(bytes.size())) {
    // Below the library's own five-second default, so only the configured
    // timeout can end the connection in time.
    timeval cap{4, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &cap, sizeof cap);
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
      if (n > 0) continue;
      dropped = n == 0 || errno == ECONNRESET;
      break;
    }
  }
  ::close(sock);
  return dropped;
}

TEST_F(ServiceServer, ClientsThatStopSendingAreDropped) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(0);
  options.read_timeout = std::chrono::milliseconds(100);
  start(options);
  const std::string cases[] = {
      "",
      "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\n",
      "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10\r\n\r\n{}",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_TRUE(dropped_after_sending(port_, bytes));
  }
  EXPECT_EQ(content()["files"].size(), 2u);
}

}  // namespace
}  // namespace lumevo::service
