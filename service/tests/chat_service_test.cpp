// The chat's requests and the developer's page against a real server on a
// free loopback port, with the store in a temporary SQLite file.
#include "chat_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base64.h"
#include "common/json.h"
#include "content_service.h"
#include "http_server.h"
#include "temp_folder.h"

namespace lumevo::service {
namespace {

using test_support::TempFolder;

constexpr const char* kKey = "a-developer-key-long-enough";
const std::string kDeviceA(64, 'a');
const std::string kDeviceB(64, 'b');

std::string webp_bytes() {
  std::string b = std::string("RIFF\x20\0\0\0WEBPVP8 ", 16) + std::string(20, '\0');
  return b;
}
std::string png_bytes() { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, '\0'); }

Json picture(const std::string& type, const std::string& bytes) {
  return Json{{"type", type}, {"data", base64_encode(bytes)}};
}

class ChatServer : public ::testing::Test {
 protected:
  void SetUp() override {
    lessons_.write("manifest.json", R"({"version":"1","load":{"index":[],"audience":[]}})");
    ChatOptions options;
    options.admin_token = kKey;
    options.messenger = "https://m.me/lumevo";
    start(options);
  }
  void start(ChatOptions options) {
    stop();
    auto store = ChatStore::open(data_.path() / "chat.db", [this] { return now_.load(); });
    ASSERT_TRUE(store) << store.error().message;
    store_ = std::move(*store);
    chat_ = std::make_unique<ChatService>(*store_, std::move(options));
    content_ = std::make_unique<ContentService>(lessons_.path());
    ServerOptions server_options;
    server_options.rescan_interval = std::chrono::milliseconds(0);
    server_ = std::make_unique<HttpServer>(*content_, server_options, chat_->routes());
    auto port = server_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    thread_ = std::thread([this] { server_->run(); });
    while (!server_->running()) std::this_thread::yield();
    port_ = *port;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    chat_.reset();
    store_.reset();
  }
  void TearDown() override { stop(); }

  std::pair<int, Json> call(const char* name, Json body, httplib::Client* client = nullptr) {
    body["version"] = "0.5.8";
    body["os"] = "Linux";
    auto res = (client ? client : client_.get())
                   ->Post(std::string("/api/app/") + name, body.dump(), "application/json");
    EXPECT_TRUE(res);
    if (!res) return {0, Json()};
    return {res->status, Json::parse(res->body, nullptr, false)};
  }
  Json send(const std::string& device, const std::string& text, Json pic = nullptr,
            Json context = Json{{"page", "#/ Home"}, {"quibo", ""}}) {
    auto [status, body] = call(
        "chat-send",
        {{"device", device}, {"text", text}, {"since", 0}, {"picture", pic}, {"context", context}});
    EXPECT_EQ(status, 200) << body.dump();
    return body;
  }
  httplib::Headers admin_cookie() {
    return {{"Cookie", std::string("lumevo_admin=") + chat_->cookie_value()}};
  }

  TempFolder lessons_;
  TempFolder data_;
  std::atomic<ChatClock::time_point> now_{ChatClock::now()};
  std::atomic<GuessLimit::Clock::time_point> guess_now_{GuessLimit::Clock::now()};
  std::unique_ptr<ChatStore> store_;
  std::unique_ptr<ChatService> chat_;
  std::unique_ptr<ContentService> content_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ChatServer, AMessageWithTwoPicturesGoesAsThreeAndIsCounted) {
  send(kDeviceA, "The pages came out blank.", picture("image/webp", webp_bytes()));
  send(kDeviceA, "", picture("image/png", png_bytes()));
  const Json last = send(kDeviceA, "Thanks");
  EXPECT_EQ(last["used"], (Json{{"messages", 3}, {"pictures", 2}}));
  EXPECT_EQ(last["limits"], (Json{{"messages", 50}, {"pictures", 10}, {"chars", 500}}));
  EXPECT_EQ(last["messenger"], "https://m.me/lumevo");
  ASSERT_EQ(last["messages"].size(), 3u);
  const Json& first = last["messages"][0];
  EXPECT_EQ(first["from"], "teacher");
  EXPECT_EQ(first["text"], "The pages came out blank.");
  ASSERT_TRUE(first["picture"].is_number());
  EXPECT_LT(first["id"].get<int>(), last["messages"][1]["id"].get<int>());

  auto [status, since] = call("chat", {{"device", kDeviceA}, {"since", first["id"]}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(since["messages"].size(), 2u);

  auto [pic_status, pic] = call("chat-picture", {{"device", kDeviceA}, {"id", first["picture"]}});
  EXPECT_EQ(pic_status, 200);
  EXPECT_EQ(pic["type"], "image/webp");
  EXPECT_EQ(base64_decode(pic["data"].get<std::string>()), webp_bytes());
}

TEST_F(ChatServer, TwoComputersNeverSeeEachOthersMessagesOrPictures) {
  const Json a = send(kDeviceA, "from A", picture("image/png", png_bytes()));
  auto [status, b] = call("chat", {{"device", kDeviceB}, {"since", 0}});
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(b["messages"].empty());
  EXPECT_TRUE(b["conversation"].is_null());
  auto [pic_status, pic] =
      call("chat-picture", {{"device", kDeviceB}, {"id", a["messages"][0]["picture"]}});
  EXPECT_EQ(pic_status, 404);
  EXPECT_EQ(pic["ok"], false);
  send(kDeviceB, "from B");
  auto [again, b2] = call("chat", {{"device", kDeviceB}, {"since", 0}});
  ASSERT_EQ(b2["messages"].size(), 1u);
  EXPECT_EQ(b2["messages"][0]["text"], "from B");
  EXPECT_NE(b2["conversation"], a["conversation"]);
}

TEST_F(ChatServer, RequestsOutsideTheLimitsAreRefusedAndNothingIsKept) {
  const std::string big_picture(kMaxPictureText + 4, 'A');
  struct Case {
    Json body;
    int status;
    const char* reason;
  } cases[] = {
      {{{"text", "hi"}}, 400, "bad-request"},
      {{{"device", "short"}, {"text", "hi"}}, 400, "bad-request"},
      {{{"device", std::string(64, '/')}, {"text", "hi"}}, 400, "bad-request"},
      {{{"device", kDeviceA}, {"text", std::string(501, 'x')}}, 400, "too-long"},
      {{{"device", kDeviceA}, {"text", std::string(1001, 'x')}, {"context", {{"kind", "bug"}}}},
       400,
       "too-long"},
      {{{"device", kDeviceA}, {"text", ""}}, 400, "empty"},
      {{{"device", kDeviceA}, {"text", 5}}, 400, "bad-request"},
      {{{"device", kDeviceA}, {"picture", picture("image/webp", "<html>not a picture</html>")}},
       400,
       "not-a-picture"},
      {{{"device", kDeviceA}, {"picture", picture("image/gif", "GIF89a.....")}},
       400,
       "not-a-picture"},
      {{{"device", kDeviceA}, {"picture", {{"type", "image/png"}, {"data", "***"}}}},
       400,
       "not-a-picture"},
      {{{"device", kDeviceA}, {"picture", {{"type", "image/png"}, {"data", big_picture}}}},
       413,
       "too-large"},
  };
  for (const auto& c : cases) {
    auto [status, body] = call("chat-send", c.body);
    EXPECT_EQ(status, c.status) << c.body.dump().substr(0, 200);
    EXPECT_EQ(body.value("reason", ""), c.reason) << c.body.dump().substr(0, 200);
    EXPECT_EQ(body["ok"], false);
  }
  auto not_json = client_->Post("/api/app/chat", "{not json", "application/json");
  ASSERT_TRUE(not_json);
  EXPECT_EQ(not_json->status, 400);
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_TRUE(state["messages"].empty());

  // A report may hold a thousand characters, a message five hundred.
  send(kDeviceA, std::string(1000, 'r'), nullptr, {{"kind", "bug"}, {"errors", "none"}});
  send(kDeviceA, std::string(500, 'm'));
}

TEST_F(ChatServer, TheDailyLimitHoldsUnderConcurrentSendsFromOneComputer) {
  ChatOptions options;
  options.limits.messages = 5;
  options.admin_token = kKey;
  start(options);
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&] {
      httplib::Client own("127.0.0.1", port_);
      for (int j = 0; j < 2; ++j) {
        auto [status, body] = call("chat-send", {{"device", kDeviceA}, {"text", "hello"}}, &own);
        (status == 200 ? accepted : refused)++;
        if (status == 429) {
          EXPECT_EQ(body["reason"], "limit");
        }
      }
    });
  }
  for (auto& t : senders) t.join();
  EXPECT_EQ(accepted.load(), 5);
  EXPECT_EQ(refused.load(), 11);
  // The next day opens again.
  now_ = now_.load() + std::chrono::hours(24);
  send(kDeviceA, "a new day");
}

TEST_F(ChatServer, TheDailyPictureLimitStopsPicturesButNotText) {
  ChatOptions options;
  options.limits.pictures = 1;
  start(options);
  send(kDeviceA, "", picture("image/png", png_bytes()));
  auto [status, body] =
      call("chat-send", {{"device", kDeviceA}, {"picture", picture("image/png", png_bytes())}});
  EXPECT_EQ(status, 429);
  send(kDeviceA, "words still go");
}

TEST_F(ChatServer, NothingOfTheDevelopersPageIsReachableWithoutTheKey) {
  send(kDeviceA, "secret lesson plan", picture("image/png", png_bytes()));
  const char* paths[] = {"/admin", "/admin/c/1", "/admin/picture/1"};
  for (const char* path : paths) {
    auto res = client_->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << path;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("PNG"), std::string::npos) << path;
  }
  auto forged = client_->Get("/admin", {{"Cookie", "lumevo_admin=" + std::string(64, '0')}});
  EXPECT_EQ(forged->status, 401);
  auto answer = client_->Post("/admin/c/1/answer", "text=hi", "application/x-www-form-urlencoded");
  EXPECT_EQ(answer->status, 401);
  auto wrong = client_->Post("/admin/login", "token=guess", "application/x-www-form-urlencoded");
  EXPECT_EQ(wrong->status, 401);
  EXPECT_TRUE(wrong->get_header_value("Set-Cookie").empty());
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_EQ(state["messages"].size(), 1u);  // no answer went in

  // Without a key the page is closed to everyone.
  ChatOptions closed;
  start(closed);
  auto res = client_->Get("/admin", admin_cookie());
  EXPECT_EQ(res->status, 404);
  auto login = client_->Post("/admin/login", "token=", "application/x-www-form-urlencoded");
  EXPECT_EQ(login->status, 404);
}

TEST_F(ChatServer, WrongKeysMakeTheirAddressWaitAndNoKeyIsLookedAtMeanwhile) {
  ChatOptions options;
  options.admin_token = kKey;
  options.guess_clock = [this] { return guess_now_.load(); };
  start(options);
  const std::string form = "application/x-www-form-urlencoded";
  const std::string right = std::string("token=") + kKey;
  for (int i = 0; i < 6; ++i) {
    auto wrong = client_->Post("/admin/login", "token=guess" + std::to_string(i), form);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401) << "wrong key " << i + 1 << " is compared and refused";
  }
  // Six wrong keys: one second's wait, in which even the right key and a bearer are refused.
  auto early = client_->Post("/admin/login", right, form);
  EXPECT_EQ(early->status, 429);
  EXPECT_EQ(early->get_header_value("Retry-After"), "1");
  EXPECT_TRUE(early->get_header_value("Set-Cookie").empty());
  EXPECT_NE(early->body.find("Try again in 1 second."), std::string::npos);
  auto bearer = client_->Get("/admin", {{"Authorization", std::string("Bearer ") + kKey}});
  EXPECT_EQ(bearer->status, 429);
  EXPECT_EQ(client_->Get("/admin", admin_cookie())->status, 429);

  guess_now_ = guess_now_.load() + std::chrono::seconds(1);
  auto wrong_bearer = client_->Get("/admin", {{"Authorization", "Bearer guess"}});
  EXPECT_EQ(wrong_bearer->status, 401);
  EXPECT_EQ(client_->Post("/admin/login", right, form)->status, 429)
      << "a wrong bearer counts too: 2 s now";
  guess_now_ = guess_now_.load() + std::chrono::seconds(2);
  auto login = client_->Post("/admin/login", right, form);
  EXPECT_EQ(login->status, 303);
  EXPECT_NE(login->get_header_value("Set-Cookie").find(chat_->cookie_value()), std::string::npos);
  // The right key cleared the address: its free keys are back.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(client_->Post("/admin/login", "token=again", form)->status, 401);
  EXPECT_EQ(client_->Get("/admin", admin_cookie())->status, 200);

  // A stale cookie, from before the key changed, is refused and dropped by the browser.
  auto stale = client_->Get("/admin", {{"Cookie", "lumevo_admin=" + std::string(64, '0')}});
  EXPECT_EQ(stale->status, 401);
  EXPECT_NE(stale->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
}

TEST_F(ChatServer, TheDeveloperLogsInReadsEscapedTextAndAnswers) {
  send(kDeviceA, "<script>alert('x')</script> & more", picture("image/webp", webp_bytes()),
       {{"page", "#/docs <b>fbo</b>"}, {"kind", "bug"}, {"errors", "none"}});
  auto login = client_->Post("/admin/login", std::string("token=") + kKey,
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  const std::string cookie = login->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(cookie.find(kKey), std::string::npos);
  const httplib::Headers jar{{"Cookie", cookie.substr(0, cookie.find(';'))}};

  auto home = client_->Get("/admin", jar);
  ASSERT_EQ(home->status, 200);
  // A browser sends "Origin: null" with the answer form under "no-referrer",
  // and the form would be refused as another site's.
  EXPECT_EQ(home->get_header_value("Referrer-Policy"), "same-origin");
  EXPECT_NE(home->body.find("1 new"), std::string::npos);
  EXPECT_EQ(home->body.find("<script>"), std::string::npos);
  EXPECT_NE(home->body.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; more"),
            std::string::npos);

  auto conversation = client_->Get("/admin/c/1", jar);
  ASSERT_EQ(conversation->status, 200);
  EXPECT_EQ(conversation->body.find("<script>"), std::string::npos);
  EXPECT_EQ(conversation->body.find("<b>fbo</b>"), std::string::npos);
  EXPECT_NE(conversation->body.find("/admin/picture/1"), std::string::npos);
  auto pic = client_->Get("/admin/picture/1", jar);
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/webp");
  EXPECT_EQ(pic->body, webp_bytes());
  EXPECT_EQ(client_->Get("/admin", jar)->body.find("1 new"), std::string::npos);

  auto other_site = client_->Post(
      "/admin/c/1/answer", {{"Cookie", jar.begin()->second}, {"Origin", "https://evil.example"}},
      "text=pwned", "application/x-www-form-urlencoded");
  EXPECT_EQ(other_site->status, 403);
  auto answered = client_->Post("/admin/c/1/answer", jar, "text=Try+the+A4+paper+%26+again.",
                                "application/x-www-form-urlencoded");
  EXPECT_EQ(answered->status, 303);

  auto [status, state] = call("chat", {{"device", kDeviceA}, {"since", 1}});
  ASSERT_EQ(state["messages"].size(), 1u);
  EXPECT_EQ(state["messages"][0]["from"], "owner");
  EXPECT_EQ(state["messages"][0]["text"], "Try the A4 paper & again.");
  EXPECT_EQ(state["online"], true);
  EXPECT_EQ(state["used"]["messages"], 1);  // the developer's answers do not count

  now_ = now_.load() + std::chrono::minutes(6);
  EXPECT_EQ(call("chat", {{"device", kDeviceA}}).second["online"], false);
}

TEST_F(ChatServer, PicturesGoAfterThirtyDaysAndTheirMessagesSaySo) {
  const Json sent = send(kDeviceA, "look", picture("image/png", png_bytes()));
  const Json picture_id = sent["messages"][0]["picture"];
  now_ = now_.load() + std::chrono::days(31);
  EXPECT_EQ(store_->expire_pictures(), 1);
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_EQ(state["messages"][0]["picture"], "removed");
  EXPECT_EQ(state["messages"][0]["text"], "look");
  EXPECT_EQ(call("chat-picture", {{"device", kDeviceA}, {"id", picture_id}}).first, 404);
}

TEST(ChatStoreFile, KeepsItsMessagesAndSchemaAcrossOpens) {
  TempFolder dir;
  const auto file = dir.path() / "chat.db";
  {
    auto store = ChatStore::open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ((*store)->schema_version(), 1);
    ASSERT_TRUE((*store)->send("key", "kept", std::nullopt, "", "Linux", "0.5.8", ChatLimits{}));
  }
  auto again = ChatStore::open(file);
  ASSERT_TRUE(again);
  const auto conversation = (*again)->conversation_of("key");
  ASSERT_TRUE(conversation);
  EXPECT_EQ((*(*again)->messages(*conversation, 0))[0].text, "kept");

  dir.write("broken.db", "this is not a database, only text that fills the header.........");
  EXPECT_FALSE(ChatStore::open(dir.path() / "broken.db"));
}

TEST(ChatForm, ReadsFieldsOfAnEncodedForm) {
  EXPECT_EQ(form_field("a=1&text=hello+there%21&b=", "text"), "hello there!");
  EXPECT_EQ(form_field("text=%zz%2", "text"), "%zz%2");
  EXPECT_EQ(form_field("texts=no", "text"), "");
  EXPECT_EQ(escape_html("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

}  // namespace
}  // namespace lumevo::service
