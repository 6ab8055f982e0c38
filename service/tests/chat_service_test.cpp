// The chat's requests and the developer's page against a real server on a
// free loopback port, over each store: a temporary SQLite file and a new
// database on a private PostgreSQL server.
#include "chat_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content_service.h"
#include "core/base64.h"
#include "core/json.h"
#include "core/utf8.h"
#include "http_server.h"
#include "store_under_test.h"
#include "temp_folder.h"

namespace lumevo::service {
namespace {

using test_support::StoreKind;
using test_support::TempFolder;

// Set as admin_token by the tests that open the developer's page. It is posted as a form field
// without escaping, so it must hold only characters that form encoding leaves alone, such as
// letters and hyphens.
constexpr const char* kKey = "a-developer-key-long-enough";
// A device id the service takes: 64 characters from the accepted set. "short" and 64 slashes are
// both refused as bad-request further down, so length and alphabet both matter.
const std::string kDeviceA(64, 'a');
const std::string kDeviceB(64, 'b');

// The explicit length 16 is needed because the literal holds NUL bytes; without it the string
// would end after the fifth byte. RIFF and its size field make 8 bytes, the WEBP and VP8 marks
// another 8, and 20 zero bytes bring the whole to 36.
std::string webp_bytes() {
  std::string b = std::string("RIFF\x20\0\0\0WEBPVP8 ", 16) + std::string(20, '\0');
  return b;
}
// The eight signature bytes of a PNG and 20 zero bytes, 28 in all. The byte limit test computes
// its limits from this size, so it keeps working if the padding changes.
std::string png_bytes() { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(20, '\0'); }

// Builds the form a picture has in a chat-send request: its type beside its bytes as base64 text.
// The type is the caller's claim and is not checked against the bytes here, which lets a test pair
// a type with bytes that are no picture.
Json picture(const std::string& type, const std::string& bytes) {
  return Json{{"type", type}, {"data", base64_encode(bytes)}};
}

// An answer read off a raw connection.
struct RawAnswer {
  // Stays 0 when the request could not be sent or the answer was too short, so a test that expects
  // 200 or 429 fails instead of passing by accident.
  int status = 0;
  std::string head;
  std::string body;
  // Looks for the name right after a line break, so the status line cannot match and the name must
  // have the exact case the server writes. The 4 skips that line break and the colon and space.
  // For the last header no line break follows, as the head was cut before the blank line, and
  // substr then runs to the end. An absent header gives an empty string.
  std::string header(const std::string& name) const {
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 4;
    return head.substr(from, head.find("\r\n", from) - from);
  }
};

// A POST sent from another loopback address than 127.0.0.1, as a second
// school or a second guesser would.
RawAnswer post_from(const std::string& source, int port, const std::string& path,
                    const std::string& body, const std::string& type = "application/json") {
  RawAnswer answer;
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  // "Connection: close" is what ends the read loop below: the server closes after its answer and
  // recv returns 0. With a kept connection the loop would wait for more. Content-Length counts
  // bytes, not characters, as HTTP requires.
  const std::string request =
      "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
      "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // The steps run in this order and stop at the first failure, leaving status 0. MSG_NOSIGNAL
  // turns a connection closed by the server into an error return, where SIGPIPE would end the
  // whole test program. A send that takes only part of the request counts as a failure too, so
  // this suits small bodies.
  if (::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
      ::connect(sock, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      ::send(sock, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(sock, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, n);
    // The first blank line parts head from body. If there is none, split is npos, the head takes
    // the whole text and the body stays empty.
    const std::size_t split = all.find("\r\n\r\n");
    answer.head = all.substr(0, split);
    answer.body = split == std::string::npos ? std::string() : all.substr(split + 4);
    // In "HTTP/1.1 200 OK" the version and its space fill places 0 to 8, so the three digits of
    // the status start at 9. The size check keeps substr from throwing on an empty or broken
    // answer.
    if (all.size() > 12) answer.status = std::atoi(all.substr(9, 3).c_str());
  }
  ::close(sock);
  return answer;
}

// Runs a real HttpServer with a ChatService and ChatStore behind it, once for each store kind.
// SetUp makes the store's place and calls start(); a test may call start() again with other
// options, which rebuilds the services on the same store and so acts as a restart. Time comes from
// now_ and guess_now_, which tests move by hand. Requests go through client_, or through post_from
// when the sender's address matters, while the server runs on thread_. Tests may also reach into
// store_ directly to set up or check what HTTP does not show.
class ChatServer : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    LUMEVO_FRESH_STORE_OR_SKIP(where_, GetParam(), data_);
    // An empty but well-formed manifest, since HttpServer needs a ContentService and these tests
    // use no lessons. It must be written before start(), which opens the folder.
    lessons_.write("manifest.json", R"({"version":"1","load":{"index":[],"audience":[]}})");
    ChatOptions options;
    options.admin_token = kKey;
    options.messenger = "https://m.me/lumevo";
    start(options);
  }
  // May be called again within a test. where_ does not change, so messages, counts and waits kept
  // in the store survive, while the options, port and client are new. An ASSERT that fails here
  // only leaves start(), not the test that called it.
  void start(ChatOptions options) {
    stop();
    // The store asks this function for the time, so moving now_ moves its days and expiry dates
    // without waiting. It captures the fixture, which outlives the store.
    auto store = ChatStore::open(where_, [this] { return now_.load(); });
    ASSERT_TRUE(store) << store.error().message;
    store_ = std::move(*store);
    chat_ = std::make_unique<ChatService>(*store_, std::move(options));
    content_ = std::make_unique<ContentService>(lessons_.path());
    ServerOptions server_options;
    server_options.rescan_interval = std::chrono::milliseconds(0);
    // Built last, because it works with content_ and the routes of chat_, which in turn works with
    // store_. stop() takes them down the other way round.
    server_ = std::make_unique<HttpServer>(*content_, server_options, chat_->routes());
    // Port 0 lets the system choose a free port, so test programs can run side by side; bind
    // returns the number chosen.
    auto port = server_->bind("127.0.0.1", 0);
    ASSERT_TRUE(port) << port.error().message;
    // run() keeps its thread busy until stop(), so it cannot be called on the test's own. The loop
    // after it holds the test back until the server reports that it is running, before a request
    // or a stop() can come.
    thread_ = std::thread([this] { server_->run(); });
    while (!server_->running()) std::this_thread::yield();
    port_ = *port;
    // Made anew because the port differs from the last start. A pointer to the earlier client is
    // dead after this line.
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  // The order matters: the server is told to stop, its thread is joined, and only then are the
  // server, the chat and the store destroyed, so no request can still be using them. The checks
  // make it harmless on the first start(), when nothing exists yet, and when called twice.
  // content_ is left alone; start() replaces it once the server is gone.
  void stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    chat_.reset();
    store_.reset();
  }
  // Runs even after a failed ASSERT in the test. Without it thread_ would be destroyed while still
  // joinable, which ends the program.
  void TearDown() override { stop(); }
  // The developer's key, with wrong keys timed by the test's clock.
  ChatOptions timed_guesses() {
    ChatOptions options;
    options.admin_token = kKey;
    // guess_now_ is apart from now_, so a test can let a guesser's wait pass without moving the
    // chat's days, and the other way round.
    options.guess_clock = [this] { return guess_now_.load(); };
    return options;
  }

  // Posts to /api/app/ and gives status and parsed body. The version and os set here replace what
  // the caller put in the body, so a test about those fields must post by itself. Without an
  // answer it records a failure and returns status 0; a body that is not JSON gives a discarded
  // value instead of an exception. Another thread passes its own client.
  std::pair<int, Json> call(const char* name, Json body, httplib::Client* client = nullptr) {
    body["version"] = "0.5.8";
    body["os"] = "Linux";
    auto res = (client ? client : client_.get())
                   ->Post(std::string("/api/app/") + name, body.dump(), "application/json");
    EXPECT_TRUE(res);
    if (!res) return {0, Json()};
    return {res->status, Json::parse(res->body, nullptr, false)};
  }
  // Sends a message that must be accepted, and returns the service's answer. since 0 asks for the
  // conversation from its start, so the result lists earlier messages too. The default pic becomes
  // a JSON null, meaning no picture.
  Json send(const std::string& device, const std::string& text, Json pic = nullptr,
            Json context = Json{{"page", "#/ Home"}, {"quibo", ""}}) {
    auto [status, body] = call(
        "chat-send",
        {{"device", device}, {"text", text}, {"since", 0}, {"picture", pic}, {"context", context}});
    EXPECT_EQ(status, 200) << body.dump();
    return body;
  }
  // Takes the cookie's value from the running service instead of logging in, so no key is tried
  // and no guess is counted. Call it after start(), as chat_ is replaced there.
  httplib::Headers admin_cookie() {
    return {{"Cookie", std::string("lumevo_admin=") + chat_->cookie_value()}};
  }
  // A chat-send from another address, answered as status and JSON.
  RawAnswer send_from(const std::string& source, const std::string& device, Json pic = nullptr) {
    // Leaves out since and context, unlike send(). The picture is null unless given, and the
    // status is returned unchecked because the limit tests expect refusals as well.
    return post_from(source, port_, "/api/app/chat-send",
                     Json{{"device", device},
                          {"text", "hello"},
                          {"picture", pic},
                          {"version", "0.5.8"},
                          {"os", "Linux"}}
                         .dump());
  }

  TempFolder lessons_;
  TempFolder data_;
  // Where the store lives, filled in SetUp and reused by each start(), which is what makes a
  // second start() see the earlier data.
  std::string where_;
  // Atomic because the test moves it while the server's threads read it. It starts at the real
  // time and then stands still until a test moves it.
  std::atomic<ChatClock::time_point> now_{ChatClock::now()};
  std::atomic<GuessLimit::Clock::time_point> guess_now_{GuessLimit::Clock::now()};
  // Declared in the order they depend on each other, the store first, so that even plain
  // destruction would take the server down before the things it uses.
  std::unique_ptr<ChatStore> store_;
  std::unique_ptr<ChatService> chat_;
  std::unique_ptr<ContentService> content_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

// Three sends, two with a picture and one of those without text, count as 3 messages and 2
// pictures: a picture travels inside its message and uses up both counts.
TEST_P(ChatServer, AMessageWithTwoPicturesGoesAsThreeAndIsCounted) {
  send(kDeviceA, "The pages came out blank.", picture("image/webp", webp_bytes()));
  send(kDeviceA, "", picture("image/png", png_bytes()));
  const Json last = send(kDeviceA, "Thanks");
  EXPECT_EQ(last["used"], (Json{{"messages", 3}, {"pictures", 2}}));
  // These are the default limits, since SetUp changes none of them. A change of a default in
  // ChatLimits must be made here too.
  EXPECT_EQ(last["limits"], (Json{{"messages", 50}, {"pictures", 10}, {"chars", 500}}));
  EXPECT_EQ(last["messenger"], "https://m.me/lumevo");
  ASSERT_EQ(last["messages"].size(), 3u);
  const Json& first = last["messages"][0];
  EXPECT_EQ(first["from"], "teacher");
  EXPECT_EQ(first["text"], "The pages came out blank.");
  // The message carries only the picture's number; its bytes are fetched apart with chat-picture,
  // as done below.
  ASSERT_TRUE(first["picture"].is_number());
  EXPECT_LT(first["id"].get<int>(), last["messages"][1]["id"].get<int>());

  // since leaves out the message it names: of three messages, asking from the first one's id gives
  // the two after it.
  auto [status, since] = call("chat", {{"device", kDeviceA}, {"since", first["id"]}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(since["messages"].size(), 2u);

  auto [pic_status, pic] = call("chat-picture", {{"device", kDeviceA}, {"id", first["picture"]}});
  EXPECT_EQ(pic_status, 200);
  EXPECT_EQ(pic["type"], "image/webp");
  EXPECT_EQ(base64_decode(pic["data"].get<std::string>()), webp_bytes());
}

TEST_P(ChatServer, TwoComputersNeverSeeEachOthersMessagesOrPictures) {
  const Json a = send(kDeviceA, "from A", picture("image/png", png_bytes()));
  auto [status, b] = call("chat", {{"device", kDeviceB}, {"since", 0}});
  EXPECT_EQ(status, 200);
  EXPECT_TRUE(b["messages"].empty());
  // Asking does not create a conversation; only the first send does, so B still gets null here.
  EXPECT_TRUE(b["conversation"].is_null());
  auto [pic_status, pic] =
      call("chat-picture", {{"device", kDeviceB}, {"id", a["messages"][0]["picture"]}});
  // Another computer's picture gets the same 404 as one that has been removed, so the answer does
  // not tell B that the picture exists.
  EXPECT_EQ(pic_status, 404);
  EXPECT_EQ(pic["ok"], false);
  send(kDeviceB, "from B");
  auto [again, b2] = call("chat", {{"device", kDeviceB}, {"since", 0}});
  ASSERT_EQ(b2["messages"].size(), 1u);
  EXPECT_EQ(b2["messages"][0]["text"], "from B");
  EXPECT_NE(b2["conversation"], a["conversation"]);
}

// The cases stand on both sides of the limits: 501 characters fail as a message and 1001 as a bug
// report, while exactly 500 and 1000 are accepted at the end. Pictures are refused for bytes that
// do not fit a known type, for a type not taken, for text that is not base64 and for size, the
// last with 413 instead of 400.
TEST_P(ChatServer, RequestsOutsideTheLimitsAreRefusedAndNothingIsKept) {
  // One base64 group of four characters over the limit, so size is the reason for the refusal and
  // not a broken length.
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
  // After the whole table the conversation of kDeviceA is still empty, which shows that a refused
  // request stores nothing.
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_TRUE(state["messages"].empty());

  // A report may hold a thousand characters, a message five hundred.
  send(kDeviceA, std::string(1000, 'r'), nullptr, {{"kind", "bug"}, {"errors", "none"}});
  send(kDeviceA, std::string(500, 'm'));
}

// Eight threads send twice each, 16 in all. With a limit of 5 exactly 5 must pass and 11 fail; if
// checking the count and storing the message were separate steps, two senders could both see 4 and
// both get in.
TEST_P(ChatServer, TheDailyLimitHoldsUnderConcurrentSendsFromOneComputer) {
  ChatOptions options;
  options.limits.messages = 5;
  options.admin_token = kKey;
  start(options);
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&] {
      // Each thread has its own client, so the requests travel on separate connections and can
      // really overlap.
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

// The second picture is refused with 429 while a message without one still goes, as the two counts
// are kept apart.
TEST_P(ChatServer, TheDailyPictureLimitStopsPicturesButNotText) {
  ChatOptions options;
  options.limits.pictures = 1;
  start(options);
  send(kDeviceA, "", picture("image/png", png_bytes()));
  auto [status, body] =
      call("chat-send", {{"device", kDeviceA}, {"picture", picture("image/png", png_bytes())}});
  EXPECT_EQ(status, 429);
  send(kDeviceA, "words still go");
}

TEST_P(ChatServer, NothingOfTheDevelopersPageIsReachableWithoutTheKey) {
  send(kDeviceA, "secret lesson plan", picture("image/png", png_bytes()));
  // Number 1 is the first conversation and the first picture of a fresh store, so these pages do
  // exist and the 401 is not just a missing page.
  const char* paths[] = {"/admin", "/admin/c/1", "/admin/picture/1"};
  for (const char* path : paths) {
    auto res = client_->Get(path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401) << path;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("PNG"), std::string::npos) << path;
  }
  // The right cookie name with a value the service did not give out.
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
  // The store still holds the conversation, but without an admin_token the routes answer 404
  // instead of 401, even for the cookie value the service itself computes.
  start(closed);
  auto res = client_->Get("/admin", admin_cookie());
  EXPECT_EQ(res->status, 404);
  auto login = client_->Post("/admin/login", "token=", "application/x-www-form-urlencoded");
  EXPECT_EQ(login->status, 404);
}

// The wait runs on guess_now_. Wrong keys 1 to 6 are compared and get 401, and the sixth starts a
// wait of 1 s. After it a wrong bearer is the seventh, and the wait doubles to 2 s. After that the
// right key logs in and clears the count.
TEST_P(ChatServer, WrongKeysMakeTheirAddressWaitAndNoKeyIsLookedAtMeanwhile) {
  start(timed_guesses());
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
  EXPECT_EQ(client_->Get("/admin", admin_cookie())->status, 200)
      << "a logged-in developer is let in before any limit";

  // Moved by exactly the wait and no more: when the full second has passed, a key is compared
  // again.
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
  // Five more wrong keys were answered with 401, and the cookie still works: wrong keys from the
  // same address do not end a running login.
  EXPECT_EQ(client_->Get("/admin", admin_cookie())->status, 200);

  // A stale cookie, from before the key changed, is refused and dropped by the browser.
  auto stale = client_->Get("/admin", {{"Cookie", "lumevo_admin=" + std::string(64, '0')}});
  EXPECT_EQ(stale->status, 401);
  EXPECT_NE(stale->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);
}

// Follows one report from the teacher's send to the developer's answer and back. Both the message
// and the page named in its context hold markup, since both are shown in the developer's pages and
// must be escaped there.
TEST_P(ChatServer, TheDeveloperLogsInReadsEscapedTextAndAnswers) {
  send(kDeviceA, "<script>alert('x')</script> & more", picture("image/webp", webp_bytes()),
       {{"page", "#/docs <b>fbo</b>"}, {"kind", "bug"}, {"errors", "none"}});
  auto login = client_->Post("/admin/login", std::string("token=") + kKey,
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 303);
  const std::string cookie = login->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  // The cookie must not contain the key itself, so a copied cookie does not give the key away.
  EXPECT_EQ(cookie.find(kKey), std::string::npos);
  // Keeps only the part before the first semicolon, as a browser does: attributes such as HttpOnly
  // are not sent back.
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
  // Opening the conversation marked it as read, so the list no longer counts it as new. The check
  // for "1 new" above must therefore come before the conversation is fetched.
  EXPECT_EQ(client_->Get("/admin", jar)->body.find("1 new"), std::string::npos);

  // The cookie is valid here, so it is the foreign Origin alone that brings the 403. The next
  // request, with the same cookie and no Origin, is accepted.
  auto other_site = client_->Post(
      "/admin/c/1/answer", {{"Cookie", jar.begin()->second}, {"Origin", "https://evil.example"}},
      "text=pwned", "application/x-www-form-urlencoded");
  EXPECT_EQ(other_site->status, 403);
  auto answered = client_->Post("/admin/c/1/answer", jar, "text=Try+the+A4+paper+%26+again.",
                                "application/x-www-form-urlencoded");
  EXPECT_EQ(answered->status, 303);

  // The teacher's message has id 1 in a fresh store, so since 1 leaves just the answer. Its plus
  // signs have become spaces and %26 an ampersand.
  auto [status, state] = call("chat", {{"device", kDeviceA}, {"since", 1}});
  ASSERT_EQ(state["messages"].size(), 1u);
  EXPECT_EQ(state["messages"][0]["from"], "owner");
  EXPECT_EQ(state["messages"][0]["text"], "Try the A4 paper & again.");
  EXPECT_EQ(state["online"], true);
  EXPECT_EQ(state["used"]["messages"], 1);  // the developer's answers do not count

  // online was true right after the developer's answer and must be false six minutes later with
  // nothing done in between.
  now_ = now_.load() + std::chrono::minutes(6);
  EXPECT_EQ(call("chat", {{"device", kDeviceA}}).second["online"], false);
}

TEST_P(ChatServer, PicturesGoAfterThirtyDaysAndTheirMessagesSaySo) {
  const Json sent = send(kDeviceA, "look", picture("image/png", png_bytes()));
  // Kept now because, once the picture has expired, the message says "removed" in place of the
  // number.
  const Json picture_id = sent["messages"][0]["picture"];
  now_ = now_.load() + std::chrono::days(31);
  // Returns how many pictures it removed. The 31 days are one past the limit, and the message's
  // text stays.
  EXPECT_EQ(store_->expire_pictures(), 1);
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_EQ(state["messages"][0]["picture"], "removed");
  EXPECT_EQ(state["messages"][0]["text"], "look");
  EXPECT_EQ(call("chat-picture", {{"device", kDeviceA}, {"id", picture_id}}).first, 404);
}

// Each body breaks a different bound: raw size, depth of nesting, or number of values. The size is
// checked with 413 and shape with 400, and the login form has its own size bound.
TEST_P(ChatServer, BodiesNoChatRequestHasAreRefusedBeforeTheyAreParsed) {
  // Makes a flat list of 20,001 zeros. It is neither deep nor near the size limit, so only a bound
  // on the number of values can refuse it.
  std::string many_values = "[0";
  for (int i = 0; i < 20'000; ++i) many_values += ",0";
  many_values += "]";
  Json long_list = Json{{"device", kDeviceA}, {"since", 0}};
  long_list["x"] = Json::parse(many_values);
  Json over_limit = Json{{"device", kDeviceA}, {"text", "hi"}};
  // The padding alone is as long as the limit, so the few bytes of the other fields push the body
  // over it. Here the body is well-formed JSON and a usable message apart from its size.
  over_limit["padding"] = std::string(kMaxChatBody, 'p');
  struct Case {
    const char* route;
    std::string body;
    int status;
    const char* reason;
  } cases[] = {
      // Fifteen megabytes of brackets once grew the service past a gigabyte.
      {"/api/app/chat", std::string(15 * 1024 * 1024, '['), 413, "too-large"},
      {"/api/app/chat-send", std::string(kMaxChatBody + 1, ' '), 413, "too-large"},
      {"/api/app/chat-send", over_limit.dump(), 413, "too-large"},
      {"/api/app/chat", std::string(100, '[') + std::string(100, ']'), 400, "bad-request"},
      {"/api/app/chat-picture",
       R"({"device": ")" + kDeviceA + R"(", "id": )" + std::string(40, '[') + "1" +
           std::string(40, ']') + "}",
       400, "bad-request"},
      // A request the chat reads, carrying a list of values it never reads.
      {"/api/app/chat", long_list.dump(), 400, "bad-request"},
      {"/admin/login", "token=" + std::string(kMaxFormBody, 'k'), 413, "too-large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.body.substr(0, 60));
    auto res = client_->Post(c.route, c.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(Json::parse(res->body, nullptr, false).value("reason", ""), c.reason) << res->body;
  }
  // The largest picture with the longest report still fits.
  std::string bytes = webp_bytes();
  // Base64 turns 3 bytes into 4 characters, so this gives the largest picture whose text just
  // meets the limit: 400 characters would hold 300 bytes. The ASSERT after it holds only while
  // kMaxPictureText is a multiple of 4.
  bytes.resize(kMaxPictureText / 4 * 3, '\0');
  ASSERT_EQ(base64_encode(bytes).size(), kMaxPictureText);
  std::string report;
  // 1000 characters but 4000 bytes: the report limit counts characters, so this must pass, and
  // kMaxChatBody must leave room for it beside the picture.
  for (int i = 0; i < 1000; ++i) report += "\xF0\x9F\x98\x80";  // an emoji, four bytes
  send(kDeviceA, report, picture("image/webp", bytes),
       {{"kind", "bug"}, {"errors", std::string(3000, 'e')}, {"page", "#/"}});
}

// With 2 an hour for an address and 3 a day over all: devices 1 and 2 pass from the first address,
// device 3 is refused there but passes from the second, and device 4 is refused from a third
// address that has made none, so only the daily limit can be the cause.
TEST_P(ChatServer, NewConversationsAreLimitedPerAddressAnHourAndOverAllADay) {
  ChatOptions options;
  options.limits.conversations_per_address = 2;
  options.limits.conversations_per_day = 3;
  start(options);
  EXPECT_EQ(send_from("127.0.0.1", std::string(64, '1')).status, 200);
  EXPECT_EQ(send_from("127.0.0.1", std::string(64, '2')).status, 200);
  const RawAnswer third = send_from("127.0.0.1", std::string(64, '3'));
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(Json::parse(third.body, nullptr, false).value("reason", ""), "limit") << third.body;
  // atoi gives 0 for an absent header, so the check for more than 0 also proves that Retry-After
  // was sent.
  const int hour_wait = std::atoi(third.header("Retry-After").c_str());
  EXPECT_GT(hour_wait, 0);
  EXPECT_LE(hour_wait, 3600);
  EXPECT_EQ(send_from("127.0.0.1", std::string(64, '1')).status, 200)
      << "a conversation already made goes on";
  EXPECT_EQ(send_from("127.0.0.2", std::string(64, '3')).status, 200) << "another school";
  const RawAnswer fourth = send_from("127.0.0.3", std::string(64, '4'));
  EXPECT_EQ(fourth.status, 429) << "three a day over all";
  EXPECT_LE(std::atoi(fourth.header("Retry-After").c_str()), 24 * 3600);
  EXPECT_GT(std::atoi(fourth.header("Retry-After").c_str()), 0);

  // Counted in the file: a restart forgets nothing.
  start(options);
  EXPECT_EQ(send_from("127.0.0.4", std::string(64, '4')).status, 429);
  // Three and not more: the refused sends left no conversation behind.
  EXPECT_EQ(store_->conversation_count(), 3);
  now_ = now_.load() + std::chrono::hours(24);
  EXPECT_EQ(send_from("127.0.0.4", std::string(64, '4')).status, 200);
}

// A picture is 28 bytes, so an address may send 56 and all together 84. Devices A and B share the
// first address and use up its 56, which shows the count goes by address and not by device. One
// more from the second address makes 84, and the third address is then refused. Refused pictures
// must not be counted, or the second address would not get in.
TEST_P(ChatServer, PictureBytesAreLimitedPerAddressAnHourAndOverAllADay) {
  const std::string png = png_bytes();
  ChatOptions options;
  // Counted in decoded bytes: as base64 text 28 bytes become 40 characters, and two pictures would
  // already pass 56.
  options.limits.picture_bytes_per_address = static_cast<std::int64_t>(2 * png.size());
  options.limits.picture_bytes_per_day = static_cast<std::int64_t>(3 * png.size());
  start(options);
  const Json pic = picture("image/png", png);
  EXPECT_EQ(send_from("127.0.0.1", kDeviceA, pic).status, 200);
  EXPECT_EQ(send_from("127.0.0.1", kDeviceB, pic).status, 200);
  const RawAnswer refused = send_from("127.0.0.1", kDeviceA, pic);
  EXPECT_EQ(refused.status, 429);
  EXPECT_FALSE(refused.header("Retry-After").empty());
  EXPECT_EQ(send_from("127.0.0.1", kDeviceA).status, 200) << "words still go";
  EXPECT_EQ(send_from("127.0.0.2", kDeviceA, pic).status, 200);
  EXPECT_EQ(send_from("127.0.0.3", kDeviceA, pic).status, 429) << "the day's bytes are used";
  now_ = now_.load() + std::chrono::hours(24);
  EXPECT_EQ(send_from("127.0.0.3", kDeviceA, pic).status, 200);
}

TEST_P(ChatServer, WhatAComputerSaysOfItselfIsCutBeforeItIsKept) {
  Json body{{"device", kDeviceA}, {"text", "hi"}};
  // The two-byte character sits on bytes 200 and 201. A cut at 200 bytes would keep half of it, so
  // the stored text ends at 199.
  body["os"] = std::string(199, 'o') + "\xC3\xA9" + std::string(300'000, 'o');
  body["version"] = std::string(300, 'v');
  // Posted directly, because call() would overwrite both os and version.
  auto res = client_->Post("/api/app/chat-send", body.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  const auto list = store_->conversations(0, 10);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].os, std::string(199, 'o')) << "cut before a character it would split";
  EXPECT_EQ(list[0].version, std::string(64, 'v'));
}

// The 120 conversations make pages of 50, 50 and 20. A page number past the end shows the last
// page, and one that is no number shows the first.
TEST_P(ChatServer, TheDevelopersPageListsFiftyConversationsAPageWithLinks) {
  ChatLimits limits;
  // Zero switches these two limits off; otherwise 120 conversations from one address would be
  // refused. They go straight into the store, past the HTTP route.
  limits.conversations_per_address = 0;
  limits.conversations_per_day = 0;
  for (int i = 0; i < 120; ++i)
    ASSERT_TRUE(store_->send({"device-" + std::to_string(i), "address", "Linux", "0.5.8"},
                             "message " + std::to_string(i), std::nullopt, "", limits));
  // Counts list items by their opening text, so another tag starting with the same letters would
  // be counted as well and upset the numbers below.
  auto count = [](const std::string& page) {
    std::size_t n = 0;
    for (std::size_t at = page.find("<li"); at != std::string::npos; at = page.find("<li", at + 1))
      ++n;
    return n;
  };
  // has must be in the page and lacks must not: the first page offers no newer link, and the last
  // no older one.
  struct Case {
    const char* path;
    std::size_t items;
    const char* has;
    const char* lacks;
  } cases[] = {
      {"/admin", 50, "Page 1 of 3", "&larr; Newer"},
      {"/admin?page=2", 50, "href=\"/admin?page=1\"", "Page 1 of 3"},
      {"/admin?page=3", 20, "Page 3 of 3", "Older &rarr;"},
      {"/admin?page=99", 20, "Page 3 of 3", "href=\"/admin?page=4\""},
      {"/admin?page=none", 50, "href=\"/admin?page=2\"", "Page 2 of 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto res = client_->Get(c.path, admin_cookie());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(count(res->body), c.items);
    EXPECT_NE(res->body.find(c.has), std::string::npos);
    EXPECT_EQ(res->body.find(c.lacks), std::string::npos);
  }
  // Numbering starts at 0, so 119 is the last one sent and belongs on the first page.
  EXPECT_NE(client_->Get("/admin", admin_cookie())->body.find("message 119<"), std::string::npos)
      << "the newest first";
}

TEST_P(ChatServer, PicturesExpireOnTheSweepersTimerWithoutARestart) {
  const Json sent = send(kDeviceA, "look", picture("image/png", png_bytes()));
  now_ = now_.load() + std::chrono::days(31);
  {
    // The inner scope ends the sweeper before the fixture destroys the store it works on. The
    // clock is moved first, so the picture is already due when the sweeper starts.
    ChatSweeper sweeper(*store_, std::chrono::milliseconds(1));
    // Asks again about every millisecond, giving the sweeper's thread ten seconds or more, and
    // leaves as soon as the picture is gone. The check after the scope decides the result, so
    // running out of turns fails there.
    for (int i = 0; i < 10'000; ++i) {
      if (call("chat", {{"device", kDeviceA}}).second["messages"][0]["picture"] == "removed") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }  // stops and joins
  EXPECT_EQ(call("chat", {{"device", kDeviceA}}).second["messages"][0]["picture"], "removed");
}

// Two defences are tested: the form refuses bytes that are not UTF-8, and reading replaces such
// bytes if the store already holds them.
TEST_P(ChatServer, AnAnswerThatIsNotUtf8IsRefusedAndABadByteKeptNeverBreaksTheChat) {
  send(kDeviceA, "hello");
  const std::string form = "application/x-www-form-urlencoded";
  auto refused = client_->Post("/admin/c/1/answer", admin_cookie(), "text=hello%FF%FE", form);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_NE(refused->body.find("text"), std::string::npos) << "names the field";
  auto [status, state] = call("chat", {{"device", kDeviceA}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(state["messages"].size(), 1u);

  // A file written before the check may already hold one; PostgreSQL holds
  // only UTF-8 and refuses it.
  if (GetParam() == StoreKind::Postgres) {
    EXPECT_FALSE(store_->answer(1, "hello\xFF\xFE"));
    return;
  }
  // Written through the store to get round the form's check. The two bad bytes come back as two
  // replacement characters, U+FFFD, which are the bytes EF BF BD, so the JSON answer stays valid.
  ASSERT_TRUE(store_->answer(1, "hello\xFF\xFE"));
  auto [after, answer] = call("chat", {{"device", kDeviceA}});
  EXPECT_EQ(after, 200);
  EXPECT_EQ(answer["messages"][1]["text"], "hello\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(call("chat-send", {{"device", kDeviceA}, {"text", "still here"}}).first, 200);
}

TEST_P(ChatServer, TheDevelopersListCutsAPreviewBetweenCharacters) {
  // 119 letters and one two-byte character make 120 characters in 121 bytes. The preview keeps
  // these 120 and adds dots; a cut at 120 bytes would leave half a character and make the page
  // invalid UTF-8.
  send(kDeviceA, std::string(119, 'a') + "\xC3\xA9\xC3\xA9 the rest");
  auto home = client_->Get("/admin", admin_cookie());
  ASSERT_TRUE(home);
  EXPECT_TRUE(utf8::valid(home->body));
  EXPECT_NE(home->body.find(std::string(119, 'a') + "\xC3\xA9..."), std::string::npos);
}

// guess_now_ is not moved between the two starts, so the wait of 1 s after six wrong keys must
// come from the store; a count kept only in memory would let the right key in at once.
TEST_P(ChatServer, AServiceStartedAgainOnTheStoreKeepsAGuessersWait) {
  start(timed_guesses());
  const std::string form = "application/x-www-form-urlencoded";
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(client_->Post("/admin/login", "token=guess", form)->status, 401);
  // A restart, or the proxy's next request landing on another service.
  start(timed_guesses());
  auto early = client_->Post("/admin/login", std::string("token=") + kKey, form);
  EXPECT_EQ(early->status, 429);
  EXPECT_EQ(early->get_header_value("Retry-After"), "1");
}

TEST_P(ChatServer, ALoggedInDeveloperIsLetInWhileManyAddressesGuess) {
  ChatOptions options;
  options.admin_token = kKey;
  // Once three addresses have guessed wrong, a fourth is refused even with the right key. The
  // cookie is checked before this cap, which keeps others' guesses from shutting the developer
  // out.
  options.guesses.addresses_per_window = 3;
  start(options);
  const std::string form = "application/x-www-form-urlencoded";
  for (const char* address : {"127.0.0.11", "127.0.0.12", "127.0.0.13"})
    EXPECT_EQ(post_from(address, port_, "/admin/login", "token=guess", form).status, 401);
  // The cap is met: no key is compared, from any address...
  EXPECT_EQ(
      post_from("127.0.0.14", port_, "/admin/login", std::string("token=") + kKey, form).status,
      429);
  // ...but a developer already logged in reads and answers.
  EXPECT_EQ(client_->Get("/admin", admin_cookie())->status, 200);
  send(kDeviceA, "hello");
  EXPECT_EQ(client_->Post("/admin/c/1/answer", admin_cookie(), "text=hi", form)->status, 303);
}

// The service itself speaks plain HTTP, so it learns from X-Forwarded-Proto whether the browser
// used HTTPS. The name is compared without regard to case, and of a list the first entry counts.
// Without the header the cookie must not be marked Secure, or a browser could refuse it over plain
// HTTP.
TEST_P(ChatServer, TheLoginCookieIsSecureWhenAProxyServesTheServiceOverHttps) {
  const std::string form = "application/x-www-form-urlencoded";
  const std::string right = std::string("token=") + kKey;
  struct Case {
    httplib::Headers headers;
    bool secure;
  } cases[] = {
      {{}, false},
      {{{"X-Forwarded-Proto", "http"}}, false},
      {{{"X-Forwarded-Proto", "https"}}, true},
      {{{"X-Forwarded-Proto", "HTTPS, http"}}, true},
  };
  for (const Case& c : cases) {
    auto login = client_->Post("/admin/login", c.headers, right, form);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 303);
    const std::string cookie = login->get_header_value("Set-Cookie");
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, c.secure) << cookie;
    EXPECT_EQ(cookie.find(kKey), std::string::npos);
  }
}

TEST(ChatText, Utf8IsCheckedAndCutBetweenCharacters) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"hello\xFF\xFE", false},
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong slash
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8::valid(c.text), c.valid) << c.text;
  // Three characters are four bytes here, as the third takes two. The literal is split because a
  // hex escape runs on over letters like c and d, and would swallow them.
  EXPECT_EQ(utf8::first_chars("ab\xC3\xA9"
                              "cd",
                              3),
            "ab\xC3\xA9");
  // Shorter text than asked for comes back whole.
  EXPECT_EQ(utf8::first_chars("ab", 5), "ab");
  EXPECT_EQ(utf8::first_chars("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
}

TEST(ChatForm, ReadsFieldsOfAnEncodedForm) {
  EXPECT_EQ(form_field("a=1&text=hello+there%21&b=", "text"), "hello there!");
  // A percent sign without two hex digits after it, in the middle or at the end, is kept as
  // written.
  EXPECT_EQ(form_field("text=%zz%2", "text"), "%zz%2");
  // The whole field name must match: "texts" does not answer for "text", and an absent field reads
  // as empty.
  EXPECT_EQ(form_field("texts=no", "text"), "");
  EXPECT_EQ(escape_html("<a href=\"x\">'&'</a>"),
            "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

// Runs each TEST_P above twice, once per store, with store_name giving the readable suffix. The
// plain TEST cases need no store and run once.
INSTANTIATE_TEST_SUITE_P(Stores, ChatServer,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test_support::store_name);

}  // namespace
}  // namespace lumevo::service
