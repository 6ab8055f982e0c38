// The service's routes against a real server on a free loopback port.
#include "http_server.h"

#include <gtest/gtest.h>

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

    content_ = std::make_unique<ContentService>(lessons_.path());
    server_ = std::make_unique<HttpServer>(*content_);
    auto port = server_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    thread_ = std::thread([this] { server_->run(); });
    // The socket already listens; waiting for the accept loop makes stop() safe.
    while (!server_->running()) std::this_thread::yield();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", *port);
  }

  void TearDown() override {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
  }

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
    return post("/api/app/file", Json{{"version", "0.5.8"}, {"os", "Linux"}, {"path", path}}.dump());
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
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ServiceServer, ContentListsFilesVersionAndLoadLists) {
  const Json answer = content();
  EXPECT_EQ(answer, Json::parse(R"({
    "files": [
      {"path": "subjects/fbo/decks/fbo-t1w1.js", "sha256": ")" + std::string(kSha256Abc) + R"(", "size": 3},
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
  expect_refusal(client_->Put("/api/app/file", "{}", "application/json"), 405, "method-not-allowed");
  expect_refusal(client_->Delete("/api/app/file"), 405, "method-not-allowed");
}

TEST_F(ServiceServer, FolderChangesReachTheNextContentAnswer) {
  ASSERT_EQ(content()["files"].size(), 2u);
  lessons_.write("subjects/fbo/decks/fbo-t1w1.js", "a longer deck");
  lessons_.write("subjects/fbo/pictures/new.webp", "abc");
  fs::remove(lessons_.path() / "subjects/fbo/print.css");

  const Json answer = content();
  ASSERT_EQ(answer["files"].size(), 2u);
  EXPECT_EQ(answer["files"][0]["path"], "subjects/fbo/decks/fbo-t1w1.js");
  EXPECT_EQ(answer["files"][0]["size"], 13);
  EXPECT_EQ(answer["files"][0]["sha256"], sha256_of_file(lessons_.path() / "subjects/fbo/decks/fbo-t1w1.js"));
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
    expect_refusal(post("/api/app/content", "{}"), 503, "manifest");
  }
  fs::remove(lessons_.path() / "manifest.json");
  expect_refusal(post("/api/app/content", "{}"), 503, "manifest");
  // Files listed by the last scan are still served while the manifest is away.
  EXPECT_EQ(file("subjects/fbo/decks/fbo-t1w1.js")->status, 200);

  lessons_.write("manifest.json", kManifest);
  EXPECT_EQ(content()["version"], "2026.12.1");
}

TEST_F(ServiceServer, FullRescanSeesEditsThatKeptSizeAndTime) {
  const fs::path deck = lessons_.path() / "subjects/fbo/decks/fbo-t1w1.js";
  ASSERT_EQ(content()["files"][0]["sha256"], kSha256Abc);
  const auto mtime = fs::last_write_time(deck);
  lessons_.write("subjects/fbo/decks/fbo-t1w1.js", "xyz");
  fs::last_write_time(deck, mtime);

  content_->rescan_all();
  EXPECT_EQ(content()["files"][0]["sha256"], sha256_of_file(deck));
}

}  // namespace
}  // namespace lumevo::service
