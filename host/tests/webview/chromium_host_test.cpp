// The web view host against the machine's real Chromium, headless.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "webview/chromium_launcher.h"
#include "temp_dir.h"
#include "webview/webview.h"

namespace lumevo::webview {
namespace {

using namespace std::chrono_literals;

const std::string kOrigin = "https://lumevo.localhost";

const char* kFirstPage = R"(<!doctype html><title>Lumevo test</title>
<script>window.hadInvokeAtStart = typeof window.__lumevo__;</script>)";

class ChromiumHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto browser = find_browser();
    if (!browser) GTEST_SKIP() << browser.error().message;
    folder_ = std::make_unique<testing::TempDir>("lumevo-webview-test");
    host_ = make_host(make_chromium_launcher(*browser));
    host_->set_request_handler([](const Request& r) {
      {
        std::lock_guard lock(mutex_);
        paths_.push_back(r.path);
      }
      if (r.path == "/launch.html") return Response{200, "text/html", {}, kFirstPage};
      if (r.path == "/second.html")
        return Response{200, "text/html", {}, "<!doctype html><title>second</title>"};
      return Response{404, "text/plain", {}, "missing"};
    });
    host_->set_invoke_handler([](const std::string& label, const std::string& command,
                                 const Json& args, InvokeReply reply) {
      {
        std::lock_guard lock(mutex_);
        commands_.push_back(label + ":" + command);
      }
      if (command == "fail") return reply(make_error("The printer is out of paper."));
      if (command == "ordered")
        return reply(OrderedJson{{"ok", false}, {"error", "No."}, {"a", 1}});
      // Answer from another thread, as the worker commands do.
      std::thread([args, reply] { reply(OrderedJson{{"echo", args}}); }).detach();
    });
    host_->set_window_closed_handler([](const std::string& label) {
      std::lock_guard lock(mutex_);
      closed_.push_back(label);
    });
    std::promise<Result<void>> started;
    auto ready = started.get_future();
    loop_ = std::thread([&started] {
      Options options;
      options.profile_dir = folder_->path() / "profile";
      options.headless = Headless::Yes;
      options.screens = {{1600, 900}, {1280, 720}};
      options.app_origin = kOrigin;
      // A page's own popups open without a click here, as they may after one.
      options.extra_arguments = {"--disable-popup-blocking"};
      WindowOptions main{"main", "Lumevo", "launch.html", 1000, 700, 0, 0};
      auto r = host_->start(options, main);
      bool ok = r.ok();
      started.set_value(std::move(r));
      if (ok) exit_code_ = host_->run();
    });
    auto r = ready.get();
    ASSERT_TRUE(r) << r.error().message;
  }

  static void TearDownTestSuite() {
    if (host_) host_->quit(0);
    if (loop_.joinable()) loop_.join();
    host_.reset();
    folder_.reset();
  }

  void SetUp() override { wait_for_load("main"); }

  static Json evaluate(const std::string& label, const std::string& expression) {
    auto r =
        host_->call(label, "Runtime.evaluate",
                    {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}});
    EXPECT_TRUE(r) << (r ? "" : r.error().message);
    if (!r) return Json();
    return (*r)["result"].value("value", Json());
  }

  static void wait_for_load(const std::string& label) {
    evaluate(label,
             "new Promise(r => document.readyState === 'complete' ? r() : addEventListener('load', "
             "() => r()))");
  }

  static std::vector<std::string> commands() {
    std::lock_guard lock(mutex_);
    return commands_;
  }

  static inline std::unique_ptr<testing::TempDir> folder_;
  static inline std::unique_ptr<Host> host_;
  static inline std::thread loop_;
  static inline Result<int> exit_code_{-1};
  static inline std::mutex mutex_;
  static inline std::vector<std::string> paths_, commands_, closed_;
};

TEST_F(ChromiumHostTest, TheFirstPageIsServedAndHasInvokeFromItsFirstScript) {
  wait_for_load("main");
  EXPECT_EQ(evaluate("main", "document.title"), "Lumevo test");
  EXPECT_EQ(evaluate("main", "window.hadInvokeAtStart"), "object");
  // The page reaches the host through invoke alone: the raw binding is gone
  // from it, and invoke cannot be swapped for another.
  EXPECT_EQ(evaluate("main", R"([typeof window.__lumevoInvoke, typeof __lumevo__.invoke,
    (() => { try { __lumevo__.invoke = null; } catch (e) {} return typeof __lumevo__.invoke; })(),
    (() => { try { window.__lumevo__ = {}; } catch (e) {} return Object.isFrozen(window.__lumevo__); })()])"),
            Json::array({"undefined", "function", "function", true}));
  EXPECT_EQ(evaluate("main", "location.href"), kOrigin + "/launch.html");
  std::lock_guard lock(mutex_);
  EXPECT_NE(std::find(paths_.begin(), paths_.end(), "/launch.html"), paths_.end());
}

TEST_F(ChromiumHostTest, InvokeResolvesWithTheAnswerAndRejectsWithTheFailureText) {
  EXPECT_EQ(evaluate("main", "__lumevo__.invoke('echo', {n: 1, text: 'é'})"),
            (Json{{"echo", {{"n", 1}, {"text", "é"}}}}));
  EXPECT_EQ(
      evaluate("main", "__lumevo__.invoke('fail', {}).then(() => 'resolved', e => e.message)"),
      "The printer is out of paper.");
  // Overlapping calls each get their own answer.
  EXPECT_EQ(evaluate("main", "Promise.all([1, 2, 3].map(n => __lumevo__.invoke('echo', n)))"),
            (Json::array({{{"echo", 1}}, {{"echo", 2}}, {{"echo", 3}}})));
  // A record reaches the page with its keys in the order the command gave.
  EXPECT_EQ(evaluate("main", "__lumevo__.invoke('ordered').then(v => Object.keys(v).join())"),
            "ok,error,a");
}

TEST_F(ChromiumHostTest, AFrameOfAnotherOriginCannotReachTheHost) {
  // A data: frame has an origin of its own but runs in the app page's
  // process, so it sees the raw binding: its call does go out, and the host
  // must refuse it. (A sandboxed frame runs in a process of its own and never
  // sees the binding at all.)
  Json seen = evaluate("main", R"((async () => {
    const heard = new Promise(resolve => addEventListener('message', e => resolve(e.data), {once: true}));
    const frame = document.createElement('iframe');
    frame.src = 'data:text/html,' + encodeURIComponent(`<script>
      const binding = typeof window.__lumevoInvoke;
      let sent = false;
      try { window.__lumevoInvoke(JSON.stringify({id: 1, command: 'from_frame', args: {}})); sent = true; }
      catch (e) { sent = String(e); }
      parent.postMessage({ origin: String(origin), binding, sent, invoke: typeof window.__lumevo__ }, '*');
    <\/script>`);
    document.body.appendChild(frame);
    return await heard;
  })())");
  EXPECT_EQ(
      seen,
      (Json{{"origin", "null"}, {"binding", "function"}, {"sent", true}, {"invoke", "undefined"}}));
  // The page's own call after it comes through, so the frame's came before it.
  EXPECT_EQ(evaluate("main", "__lumevo__.invoke('echo', 'after the frame')"),
            (Json{{"echo", "after the frame"}}));
  for (const auto& c : commands()) EXPECT_EQ(c.find("from_frame"), std::string::npos) << c;

  // A script world of the app page's own frame, as a driver or an extension
  // makes, sees the raw binding; its calls must not reach the commands.
  auto tree = host_->call("main", "Page.getFrameTree", Json::object());
  ASSERT_TRUE(tree);
  auto world =
      host_->call("main", "Page.createIsolatedWorld",
                  {{"frameId", (*tree)["frameTree"]["frame"]["id"]}, {"worldName", "other"}});
  ASSERT_TRUE(world) << world.error().message;
  auto called =
      host_->call("main", "Runtime.evaluate",
                  {{"expression",
                    "typeof __lumevoInvoke === 'function' && (__lumevoInvoke(JSON.stringify("
                    "{id: 1, command: 'from_frame', args: {}})), true)"},
                   {"contextId", (*world)["executionContextId"]},
                   {"returnByValue", true}});
  ASSERT_TRUE(called);
  EXPECT_EQ((*called)["result"]["value"], true);
  // Give a call that slipped through the time to arrive.
  evaluate("main", "__lumevo__.invoke('echo', 'after')");
  for (const auto& c : commands()) EXPECT_EQ(c.find("from_frame"), std::string::npos) << c;
}

TEST_F(ChromiumHostTest, PagesCannotReachALocalServer) {
  httplib::Server server;
  std::atomic<int> hits{0};
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("reached", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(10ms);
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  std::string via_localhost = "http://localhost:" + std::to_string(port);
  Json outcome = evaluate("main", "Promise.all(['" + base + "/x', '" + via_localhost +
                                      "/y'].map(u => fetch(u, {mode: 'no-cors'}).then(() => "
                                      "'reached', () => 'failed')))");
  server.stop();
  serving.join();
  EXPECT_EQ(outcome, Json::array({"failed", "failed"}));
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(ChromiumHostTest, ASecondWindowOpensCallsWithItsLabelAndReportsItsClosing) {
  ASSERT_TRUE(host_->create_window({"second", "Second", "second.html", 640, 480, 0, 0}));
  EXPECT_TRUE(host_->has_window("second"));
  EXPECT_FALSE(host_->create_window({"second", "Second", "second.html", 640, 480, 0, 0}));
  wait_for_load("second");
  EXPECT_EQ(evaluate("second", "document.title"), "second");
  EXPECT_EQ(evaluate("second", "__lumevo__.invoke('echo', 2)"), (Json{{"echo", 2}}));
  {
    auto seen = commands();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "second:echo"), seen.end());
  }
  ASSERT_TRUE(host_->destroy("second"));
  EXPECT_FALSE(host_->has_window("second"));
  EXPECT_TRUE(host_->has_window("main"));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(closed_, std::vector<std::string>{"second"});
}

TEST_F(ChromiumHostTest, APopupThePageOpensWhileAWindowIsMadeDoesNotTakeItsLabel) {
  // The page opens a window of its own in the same moment as the host's,
  // and before it.
  evaluate("main", R"((() => {
    const open = window.open;
    window.open = function (...args) {
      window.open = open;
      open.call(window, '/second.html?stray', 'stray', 'popup,width=300,height=200');
      return open.apply(window, args);
    };
    return true;
  })())");
  ASSERT_TRUE(host_->create_window({"made", "Made", "second.html", 500, 400, 0, 0}));
  wait_for_load("made");
  EXPECT_EQ(evaluate("made", "location.pathname + location.search"), "/second.html");
  EXPECT_EQ(evaluate("made", "__lumevo__.invoke('echo', 'made')"), (Json{{"echo", "made"}}));
  // The page's own window does not stay.
  auto stray_open = [] {
    auto targets = host_->call("main", "Target.getTargets", Json::object());
    EXPECT_TRUE(targets);
    if (!targets) return false;
    for (const auto& t : (*targets)["targetInfos"])
      if (t.value("url", std::string()).find("?stray") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 100 && stray_open(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(stray_open());
  EXPECT_TRUE(host_->destroy("made"));
}

TEST_F(ChromiumHostTest, EmulatedScreensAreListedAndWindowsFoundOnThem) {
  auto screens = host_->displays();
  ASSERT_TRUE(screens) << screens.error().message;
  ASSERT_EQ(screens->size(), 2u);
  EXPECT_EQ((*screens)[0].x, 0);
  EXPECT_EQ((*screens)[0].width, 1600);
  EXPECT_EQ((*screens)[1].x, 1600);
  EXPECT_EQ((*screens)[1].width, 1280);

  ASSERT_TRUE(host_->create_window({"moved", "Moved", "second.html", 400, 300, 0, 0}));
  ASSERT_TRUE(host_->move("moved", 1640, 40));
  auto on = host_->display_of("moved");
  ASSERT_TRUE(on) << on.error().message;
  EXPECT_EQ(on->x, 1600);
  ASSERT_TRUE(host_->set_fullscreen("moved", true));
  EXPECT_TRUE(host_->focus("main"));
  auto main_on = host_->display_of("main");
  ASSERT_TRUE(main_on);
  EXPECT_EQ(main_on->x, 0);
  EXPECT_TRUE(host_->destroy("moved"));
}

}  // namespace
}  // namespace lumevo::webview
