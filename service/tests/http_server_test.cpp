// The service's routes against a real server on a free loopback port.
#include "http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "core/signed_file_list.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/json.h"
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
  Json answer = content();
  // Dated by the newest change to the folder when the manifest gives no date.
  ASSERT_TRUE(answer["date"].is_string());
  EXPECT_TRUE(is_list_date(answer["date"].get<std::string>())) << answer["date"];
  answer.erase("date");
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

TEST_F(ServiceServer, TheManifestsDateDatesTheList) {
  lessons_.write("manifest.json", R"({"version":"2026.12.2","date":"2026-12-01T08:00:00Z",
      "load":{"index":[],"audience":[]}})");
  server_->rescan_all();
  EXPECT_EQ(content()["date"], "2026-12-01T08:00:00Z");
}

// A download cut half-way asks for the rest only.
TEST_F(ServiceServer, FileAnswersTheRestFromWhereTheAppStopped) {
  const Json body{{"path", "subjects/fbo/print.css"}};
  auto res = client_->Post("/api/app/file", httplib::Headers{{"Range", "bytes=5-"}}, body.dump(),
                           "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 206);
  EXPECT_EQ(res->get_header_value("Content-Range"), "bytes 5-18/19");
  EXPECT_EQ(res->body, std::string("@page { size: A4; }").substr(5));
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
    std::string body;
  };
  std::string many_values = "[0";
  for (int i = 0; i < 20'000; ++i) many_values += ",0";
  many_values += "]";
  const Case cases[] = {
      // Shapes no request has, refused before they are parsed.
      {"/api/app/content", std::string(100, '[') + std::string(100, ']')},
      {"/api/app/file", R"({"path": )" + std::string(40, '{') + std::string(40, '}') + "}"},
      {"/api/app/content", many_values},
      {"/api/app/content", "not json"},
      {"/api/app/content", ""},
      {"/api/app/content", "[1, 2]"},
      {"/api/app/file", "<html>"},
      {"/api/app/file", R"({"version": "0.5.8"})"},
      {"/api/app/file", R"({"path": null})"},
      {"/api/app/file", R"({"path": ["subjects/fbo/print.css"]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.body.substr(0, 80));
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

// A raw loopback connection for clients that misbehave.
class RawClient {
 public:
  explicit RawClient(int port) : sock_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    connected_ = ::connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Only there to end a broken run; no test waits this long when it passes.
    timeval cap{30, 0};
    ::setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &cap, sizeof cap);
    ::setsockopt(sock_, SOL_SOCKET, SO_SNDTIMEO, &cap, sizeof cap);
  }
  ~RawClient() { ::close(sock_); }

  bool connected() const { return connected_; }
  // False once the server has closed the connection.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // True when the server has closed (or reset) the connection; what came
  // before the end is in `received`.
  bool ended() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      return n == 0 || errno == ECONNRESET;
    }
  }
  // Without waiting: true when the server has closed the connection.
  bool closed_by_server() {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(sock_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      return n == 0 || errno == ECONNRESET;
    }
  }
  // One whole answer: its head, and as many body bytes as it says.
  std::string answer() {
    char buffer[4096];
    auto complete = [this] {
      const std::size_t head_end = received.find("\r\n\r\n");
      if (head_end == std::string::npos) return false;
      const std::size_t length_at = received.find("Content-Length: ");
      const std::size_t length =
          length_at < head_end ? std::stoul(received.substr(length_at + 16)) : 0;
      return received.size() >= head_end + 4 + length;
    };
    while (!complete()) {
      const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return std::exchange(received, "");
  }

  std::string received;

 private:
  int sock_;
  bool connected_ = false;
};

std::string content_request(std::string_view extra_headers = "") {
  return "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         std::string(extra_headers) + "Content-Length: 2\r\n\r\n{}";
}

TEST_F(ServiceServer, TricklingClientsAreDroppedWhateverTheirPace) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(0);
  // Each byte comes well within the read timeout; only the deadlines end them.
  options.read_timeout = std::chrono::milliseconds(10'000);
  options.head_timeout = std::chrono::milliseconds(300);
  options.request_timeout = std::chrono::milliseconds(600);
  start(options);
  struct Case {
    const char* what;
    std::string start;
    char trickle;
  };
  const Case cases[] = {
      {"headers", "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", 'a'},
      {"body",
       "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n", ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(c.start));
    // Far more bytes than the deadlines allow at this pace: the server must
    // end the connection before the client runs out of them.
    bool cut_off = false;
    for (int i = 0; i < 2'000 && !cut_off; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      cut_off = !client.send(std::string(1, c.trickle)) || client.closed_by_server();
    }
    EXPECT_TRUE(cut_off);
    EXPECT_EQ(client.received.find(" 200 "), std::string::npos) << client.received;
  }
  EXPECT_EQ(content()["files"].size(), 2u);
}

TEST_F(ServiceServer, OversizedHeadsAreCutOffAndTheServerGoesOn) {
  std::string many_headers;
  for (int i = 0; i < 10'000; ++i) many_headers += "X-Many-" + std::to_string(i) + ": a\r\n";
  const std::string cases[] = {
      // One line of a megabyte: httplib would keep every byte of it.
      "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " +
          std::string(1024 * 1024, 'a') + "\r\n\r\n",
      "GET /" + std::string(1024 * 1024, 'a') + " HTTP/1.1\r\n\r\n",
      "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\n" + many_headers + "\r\n",
      // A chunk size line with no end.
      "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
          std::string(1024 * 1024, '0'),
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.substr(0, 60));
    RawClient client(port_);
    ASSERT_TRUE(client.connected());
    client.send(bytes);
    EXPECT_TRUE(client.ended());
    EXPECT_EQ(client.received.find(" 200 "), std::string::npos) << client.received.substr(0, 200);
  }
  EXPECT_EQ(content()["files"].size(), 2u);
}

TEST_F(ServiceServer, ConnectionsPastTheBoundAreTurnedAwayAsBusy) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(0);
  options.max_connections = 2;
  options.max_waiting = 1;
  start(options);
  // Waits for a state the server reaches on its own threads; the bound only
  // ends a broken run.
  auto reach = [this](std::size_t serving, std::size_t waiting) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      const ConnectionLoad load = server_->load();
      if (load.serving == serving && load.waiting == waiting) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  auto first = std::make_unique<RawClient>(port_);
  ASSERT_TRUE(reach(1, 0));
  RawClient second(port_);
  ASSERT_TRUE(reach(2, 0));
  RawClient waiting(port_);
  ASSERT_TRUE(reach(2, 1));

  RawClient turned_away(port_);
  ASSERT_TRUE(turned_away.ended());
  EXPECT_EQ(turned_away.received.rfind("HTTP/1.1 503 ", 0), 0u) << turned_away.received;
  const std::string body = turned_away.received.substr(turned_away.received.find("\r\n\r\n") + 4);
  EXPECT_EQ(Json::parse(body, nullptr, false).value("reason", ""), "busy") << body;
  EXPECT_EQ(server_->load().serving, 2u);

  // A served connection ending frees its thread for the one that waited.
  first.reset();
  ASSERT_TRUE(waiting.send(content_request()));
  const std::string answer = waiting.answer();
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
}

TEST_F(ServiceServer, LargeBodiesWaitForAPlaceOrAreTurnedAway) {
  ServerOptions options;
  options.rescan_interval = std::chrono::milliseconds(0);
  options.small_body = 1024;
  options.large_bodies = 1;
  start(options);
  const std::string large = "{}" + std::string(4096, ' ');
  EXPECT_EQ(post("/api/app/content", large)->status, 200);

  // A client that sent half of a large body holds the one place.
  RawClient holder(port_);
  ASSERT_TRUE(
      holder.send("POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Length: 4098\r\n\r\n{}" +
                  std::string(2048, ' ')));
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  httplib::Result refused = post("/api/app/content", large);
  while (refused && refused->status == 200 && std::chrono::steady_clock::now() < give_up)
    refused = post("/api/app/content", large);
  expect_refusal(refused, 503, "busy");
  // Small bodies need no place.
  EXPECT_EQ(post("/api/app/content", "{}")->status, 200);

  ASSERT_TRUE(holder.send(std::string(2048, ' ')));
  EXPECT_EQ(holder.answer().rfind("HTTP/1.1 200 ", 0), 0u);
  EXPECT_EQ(post("/api/app/content", large)->status, 200);
}

TEST_F(ServiceServer, BytesAnsweredWithoutASocketGetTheSameAnswers) {
  const std::string file_body = R"({"path":"subjects/fbo/decks/fbo-t1w1.js"})";
  const std::string file_request = "POST /api/app/file HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                   std::to_string(file_body.size()) + "\r\n\r\n" + file_body;
  // Two requests on one connection: both answered, in order.
  const std::string answer = server_->answer_bytes(content_request() + file_request);
  const std::size_t first = answer.find("HTTP/1.1 200 ");
  ASSERT_NE(first, std::string::npos) << answer;
  EXPECT_NE(answer.find("\"version\":\"2026.12.1\""), std::string::npos);
  const std::size_t second = answer.find("HTTP/1.1 200 ", first + 1);
  ASSERT_NE(second, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(answer.size() - 3), "abc");

  const std::string refused = server_->answer_bytes(
      "POST /api/app/content HTTP/1.1\r\nX-Long: " + std::string(100'000, 'a') + "\r\n\r\n");
  EXPECT_EQ(refused.find(" 200 "), std::string::npos) << refused.substr(0, 200);
}

}  // namespace
}  // namespace lumevo::service
