#include "content/service_call.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stop_token>

#include "common/config.h"
#include "platform/os_name.h"
#include "test_support.h"

namespace lumevo {
namespace {

using testing::closed_port;
using testing::LocalServer;

TEST(ContentServiceBase, OnlyHttpsOrPlainHttpToThisComputer) {
  struct Case {
    const char* base;
    bool allowed;
  };
  const Case cases[] = {
      {"https://content.lumevo.orvanta.ph", true},
      {"HTTPS://content.example", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.5.6.7", true},
      {"http://localhost:9", true},
      {"http://LOCALHOST", true},
      {"http://[::1]:8080", true},
      {"http://content.lumevo.orvanta.ph", false},
      {"http://10.0.0.1:8080", false},
      {"http://128.0.0.1", false},
      {"http://127.0.0.1.example.com", false},
      {"http://localhost.example.com", false},
      {"http://127.0.0.1@evil.example", false},
      {"http://[::2]", false},
      {"ftp://127.0.0.1", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base_allowed(c.base), c.allowed) << c.base;
  }
}

// A local service that answers the given status and body for every name and
// records what it was sent.
class ContentServiceCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Post(R"(/api/app/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      last_name = req.matches[1];
      last_body = req.body;
      last_agent = req.get_header_value("User-Agent");
      res.status = status;
      res.set_content(body, content_type);
    });
    local.emplace(server);
  }
  void TearDown() override { local.reset(); }

  httplib::Server server;
  std::optional<LocalServer> local;
  std::mutex mutex;
  int status = 200;
  std::string body = R"({"answer":42})";
  std::string content_type = "application/json";
  std::string last_name, last_body, last_agent;
};

TEST_F(ContentServiceCallTest, PostsTheBodyWithVersionAndSystemName) {
  ServiceClient client({local->base()});
  ServiceAnswer answer = client.call("chat", Json{{"text", "hello"}});
  ASSERT_FALSE(answer.offline);
  EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(answer.understood);
  EXPECT_EQ(answer.value, (Json{{"answer", 42}}));
  EXPECT_EQ(last_name, "chat");
  EXPECT_EQ(last_agent, "Lumevo/0.5.8");
  Json sent = Json::parse(last_body);
  EXPECT_EQ(sent, (Json{{"text", "hello"}, {"version", config::kVersion}, {"os", os_name()}}));
}

TEST_F(ContentServiceCallTest, AnswersOfEveryStatusAreRead) {
  struct Case {
    int status;
    std::string body;
    bool understood;
    Json value;
  };
  const Json not_understood{{"error", kNotUnderstood}};
  const std::vector<Case> cases = {
      {403, R"({"reason":"blocked","error":"No."})", true,
       Json{{"reason", "blocked"}, {"error", "No."}}},
      {200, "<html><body>Sign in to the Wi-Fi</body></html>", false, not_understood},
      {502, "Bad gateway", false, not_understood},
      {200, "", false, not_understood},
  };
  ServiceClient client({local->base()});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    status = c.status;
    body = c.body;
    ServiceAnswer answer = client.call("content", Json::object());
    EXPECT_FALSE(answer.offline);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.understood, c.understood);
    EXPECT_EQ(answer.value, c.value);
  }
}

TEST_F(ContentServiceCallTest, FallsBackAndGoesOfflineWhenNoBaseAnswers) {
  const std::string down = "http://127.0.0.1:" + std::to_string(closed_port());
  EXPECT_EQ(ServiceClient({down, local->base()}).call("content", {}).status, 200);
  EXPECT_TRUE(ServiceClient({down, down}).call("content", {}).offline);
  EXPECT_TRUE(ServiceClient(std::vector<std::string>{}).call("content", {}).offline);
  // A plain-http base across the network is never contacted, even when it is the only one.
  ServiceClient refused({"http://192.0.2.1:8080", local->base()});
  EXPECT_EQ(refused.bases(), std::vector<std::string>{local->base()});
  EXPECT_EQ(refused.call("content", {}).status, 200);
}

TEST_F(ContentServiceCallTest, FileAnswersAreTheBytesAsSent) {
  body = std::string("\0\x01\xff binary", 10);
  content_type = "application/octet-stream";
  FileAnswer file = ServiceClient({local->base() + "/"}).file("subjects/a.webp", body.size());
  EXPECT_FALSE(file.offline);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.bytes, body);
  EXPECT_EQ(last_name, "file");
  EXPECT_EQ(Json::parse(last_body)["path"], "subjects/a.webp");
}

// A body past its allowance, or a stop request, is not the base's fault: the
// answer says so, and the fallback is not asked.
TEST_F(ContentServiceCallTest, ATooLongBodyOrAStopIsNeitherOfflineNorRetried) {
  body = std::string(1000, 'x');
  ServiceClient client({local->base(), local->base()});
  FileAnswer cut = client.file("subjects/a.webp", 999);
  EXPECT_TRUE(cut.too_large);
  EXPECT_FALSE(cut.offline);

  std::stop_source stop;
  stop.request_stop();
  last_name.clear();
  EXPECT_TRUE(client.file("subjects/a.webp", 1000, stop.get_token()).cancelled);
  ServiceAnswer stopped = client.call("content", {}, stop.get_token());
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.offline);
  EXPECT_EQ(last_name, "");  // nothing was sent
}

// A sink that keeps what it is given, or refuses it like a full disk.
class RecordingSink : public FileSink {
 public:
  explicit RecordingSink(bool refuse = false) : refuse_(refuse) {}
  bool restart() override {
    ++restarts;
    bytes.clear();
    return true;
  }
  bool write(std::string_view more) override {
    if (refuse_) return false;
    bytes.append(more);
    return true;
  }
  std::string bytes;
  int restarts = 0;

 private:
  bool refuse_;
};

// Several files at once: each ends with its own outcome, an error page never
// reaches a sink, a sink that refuses is neither offline nor retried, and a
// base that is down is passed over for every file.
TEST(ContentFetchFiles, EachFileEndsWithItsOwnOutcome) {
  httplib::Server server;
  server.Post("/api/app/file", [](const httplib::Request& req, httplib::Response& res) {
    const std::string path = Json::parse(req.body).value("path", "");
    if (path.rfind("missing", 0) == 0) {
      res.status = 404;
      res.set_content(R"({"reason":"not-found","error":"No such lesson."})", "application/json");
      return;
    }
    res.set_content("bytes of " + path, "application/octet-stream");
  });
  LocalServer local(server);
  struct Case {
    std::string path;
    bool refuse;
    long status;
    bool sink_failed;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a.js", false, 200, false, "bytes of a.js"},
      {"missing.js", false, 404, false, ""},
      {"b.js", true, 0, true, ""},
      {"c.js", false, 200, false, "bytes of c.js"},
      {"d.js", false, 200, false, "bytes of d.js"},
      {"e.js", false, 200, false, "bytes of e.js"},
  };
  const std::string down = "http://127.0.0.1:" + std::to_string(closed_port());
  ServiceClient client({down, local.base()});
  std::vector<std::unique_ptr<RecordingSink>> sinks;
  std::vector<FileFetch> fetches;
  for (const auto& c : cases) {
    sinks.push_back(std::make_unique<RecordingSink>(c.refuse));
    fetches.push_back(FileFetch{c.path, 100, sinks.back().get(), {}});
  }
  std::map<std::size_t, FileAnswer> ended;
  client.fetch_files(fetches, [&](std::size_t i, const FileAnswer& answer) {
    EXPECT_EQ(ended.count(i), 0u) << "ended twice: " << cases[i].path;
    ended[i] = answer;
    return true;
  });
  ASSERT_EQ(ended.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_FALSE(ended[i].offline);
    EXPECT_FALSE(ended[i].too_large);
    EXPECT_EQ(ended[i].status, cases[i].status);
    EXPECT_EQ(ended[i].sink_failed, cases[i].sink_failed);
    EXPECT_EQ(sinks[i]->bytes, cases[i].bytes);
    EXPECT_EQ(sinks[i]->restarts, 1);  // once, for the fallback after the primary failed
  }
}

// Answering false from `done` ends the transfers still running: nothing more
// is reported, and no further file is asked for.
TEST(ContentFetchFiles, AFailedFileEndsTheOthers) {
  std::mutex mutex;
  std::vector<std::string> asked;
  httplib::Server server;
  server.Post("/api/app/file", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      asked.push_back(Json::parse(req.body).value("path", ""));
    }
    res.status = 500;
  });
  LocalServer local(server);
  ServiceClient client({local.base()});
  std::vector<RecordingSink> sinks(20);
  std::vector<FileFetch> fetches;
  for (std::size_t i = 0; i < sinks.size(); ++i)
    fetches.push_back(FileFetch{"f" + std::to_string(i), 10, &sinks[i], {}});
  int reported = 0;
  client.fetch_files(fetches, [&](std::size_t, const FileAnswer& answer) {
    EXPECT_EQ(answer.status, 500);
    ++reported;
    return false;
  });
  EXPECT_EQ(reported, 1);
  std::lock_guard lock(mutex);
  EXPECT_LE(asked.size(), kFilesAtOnce);
  EXPECT_EQ(asked.front(), "f0");  // list order
}

}  // namespace
}  // namespace lumevo
