#include "chat/chat_commands.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "content/service_call.h"
#include "temp_dir.h"

namespace lumevo::chat {
namespace {

using lumevo::testing::TempDir;

// A stand-in chat service: each action answers what a faulty or a sound
// service would, and the requests it got are kept.
class FaultyChat {
 public:
  FaultyChat() {
    server_.Post("/api/app/chat", [this](const httplib::Request& req, httplib::Response& res) {
      keep(req);
      res.set_content(R"({"ok":true,"messages":[],"online":false})", "application/json");
    });
    server_.Post("/api/app/chat-send", [this](const httplib::Request& req, httplib::Response& res) {
      keep(req);
      res.status = 429;
      res.set_content(R"({"ok":false,"reason":"limit","error":"Today's 50 messages are used."})",
                      "application/json");
    });
    server_.Post("/api/app/chat-picture",
                 [this](const httplib::Request& req, httplib::Response& res) {
                   keep(req);
                   res.set_content("<html>Sign in to the Wi-Fi</html>", "text/html");
                 });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~FaultyChat() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<Json> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void keep(const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    requests_.push_back(Json::parse(req.body));
  }
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Json> requests_;
};

class ChatCommands : public ::testing::Test {
 protected:
  void use(std::vector<std::string> bases) {
    client_ = std::make_unique<ServiceClient>(std::move(bases));
    table_ = CommandTable();
    add_chat_commands(table_, {[this](std::string_view name, Json body, std::stop_token stop) {
                                 ++posts_;
                                 return client_->call(name, std::move(body), stop);
                               },
                               [this] { return device_id(dir_.path()); },
                               [this](const std::string& url) -> Result<void> {
                                 opened_.push_back(url);
                                 if (open_fails_) return make_error("No such file or directory");
                                 return {};
                               },
                               {}});
  }
  OrderedJson run(const char* name, const Json& args) {
    auto answer = table_.find(name)->fn(args);
    EXPECT_TRUE(answer);
    return *answer;
  }

  TempDir dir_{"lumevo-chat"};
  std::unique_ptr<ServiceClient> client_;
  CommandTable table_;
  std::atomic<int> posts_{0};
  std::vector<std::string> opened_;
  bool open_fails_ = false;
};

TEST_F(ChatCommands, OnlyTheThreeChatRequestsArePassedOn) {
  FaultyChat service;
  use({service.base()});
  for (const char* action : {"chat-delete", "content", "file", "CHAT", "chat/../content", ""}) {
    EXPECT_EQ(run("chat_call", {{"action", action}, {"body", Json::object()}}),
              (OrderedJson{{"ok", false}, {"error", kUnknownRequest}}))
        << action;
  }
  EXPECT_EQ(posts_.load(), 0);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(ChatCommands, TheBodyGoesWithTheDeviceIdAndTheAnswerWithItsStatus) {
  FaultyChat service;
  use({service.base()});
  auto answer =
      run("chat_call", {{"action", "chat"}, {"body", {{"since", 4}, {"device", "forged"}}}});
  EXPECT_EQ(Json::parse(answer.dump()),
            (Json{{"ok", true}, {"messages", Json::array()}, {"online", false}, {"status", 200}}));
  auto limited = run("chat_call", {{"action", "chat-send"}, {"body", {{"text", "hi"}}}});
  EXPECT_EQ(limited["status"], 429);
  EXPECT_EQ(limited["error"], "Today's 50 messages are used.");

  const auto got = service.requests();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["since"], 4);
  EXPECT_EQ(got[0]["version"], "0.5.8");
  const std::string device = got[0]["device"];
  EXPECT_EQ(device, *device_id(dir_.path()));  // never what the page wrote
  EXPECT_EQ(got[1]["device"], device);
}

TEST_F(ChatCommands, AnAnswerThatIsNotJsonOrNoAnswerAtAllIsSaidPlainly) {
  FaultyChat service;
  use({service.base()});
  EXPECT_EQ(run("chat_call", {{"action", "chat-picture"}, {"body", {{"id", 1}}}}),
            (OrderedJson{{"error", kNotUnderstood}, {"status", 200}}));
  use({"http://127.0.0.1:9"});
  EXPECT_EQ(run("chat_call", {{"action", "chat"}, {"body", nullptr}}),
            (OrderedJson{{"ok", false}, {"offline", true}}));
}

TEST_F(ChatCommands, TheDeviceIdIsMadeOnceAndKeptPrivate) {
  auto first = device_id(dir_.path());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->size(), 64u);
  EXPECT_EQ(*device_id(dir_.path()), *first);
  struct stat st {};
  ASSERT_EQ(::stat((dir_.path() / "device-id").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  TempDir other{"lumevo-chat"};
  EXPECT_NE(*device_id(other.path()), *first);
  other.write("device-id", "../../guess\n");
  auto mended = device_id(other.path());
  EXPECT_EQ(mended->size(), 64u);
  EXPECT_EQ(mended->find('/'), std::string::npos);
}

TEST_F(ChatCommands, OpenLinkOpensOnlyMessengerAndTheDevelopersSite) {
  use({"http://127.0.0.1:9"});
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://m.me/lumevo", true},
      {"https://www.messenger.com/t/lumevo", true},
      {"https://messenger.com/t/lumevo", true},
      {"https://lumevo.ph/help", true},
      {"HTTPS://WWW.LUMEVO.PH/", true},
      {"http://m.me/lumevo", false},
      {"https://m.me.evil.example/x", false},
      {"https://evil.example/?https://m.me", false},
      {"https://m.me@evil.example/", false},
      {"https://user:pw@m.me/", false},
      {"https://m.me:8443/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://lumevo.localhost/index.html", false},
      {"https://m.me/a b", false},
      {" https://m.me/", false},
      {"//m.me/lumevo", false},
      {"m.me/lumevo", false},
      {"", false},
  };
  for (const auto& c : cases) {
    opened_.clear();
    auto answer = run("open_link", {{"url", c.url}});
    EXPECT_EQ(answer["ok"], c.allowed) << c.url;
    EXPECT_EQ(opened_.size(), c.allowed ? 1u : 0u) << c.url;
    if (!c.allowed) {
      EXPECT_EQ(answer["error"], kOnlyTheseLinks);
    }
  }
  open_fails_ = true;
  EXPECT_EQ(run("open_link", {{"url", "https://m.me/lumevo"}}),
            (OrderedJson{{"ok", false},
                         {"error", "The browser could not be opened: No such file or directory"}}));
}

}  // namespace
}  // namespace lumevo::chat
