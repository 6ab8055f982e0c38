#include "main/audience.h"

#include <gtest/gtest.h>

#include <map>

namespace lumevo {
namespace {

// A windowing system in memory that records every operation in order.
class FakeHost final : public webview::Host {
 public:
  std::vector<webview::Display> screens;
  std::map<std::string, webview::Display, std::less<>> on;  // label -> its display
  std::vector<std::string> log;
  std::string fail_on;  // an operation that fails with the system's text
  bool display_unknown = false;

  void set_request_handler(webview::RequestHandler) override {}
  void set_invoke_handler(webview::InvokeHandler) override {}
  void set_window_closed_handler(webview::WindowClosedHandler) override {}
  Result<void> start(const webview::Options&, const webview::WindowOptions&) override { return {}; }
  Result<int> run() override { return 0; }
  void quit(int) override {}
  void post(std::function<void()> task) override { task(); }
  bool on_loop_thread() const override { return true; }

  Result<void> op(const std::string& entry) {
    log.push_back(entry);
    if (!fail_on.empty() && entry.starts_with(fail_on)) return make_error("X error: BadWindow");
    return {};
  }
  Result<void> create_window(const webview::WindowOptions& o) override {
    if (auto r = op("create " + o.label + " " + o.page + " " + std::to_string(o.width) + "x" +
                    std::to_string(o.height));
        !r)
      return r;
    on[o.label] = screens.at(0);
    return {};
  }
  bool has_window(std::string_view label) override { return on.count(label) > 0; }
  Result<void> show(std::string_view l) override { return op("show " + std::string(l)); }
  Result<void> center(std::string_view l) override { return op("center " + std::string(l)); }
  Result<void> move(std::string_view l, int x, int y) override {
    return op("move " + std::string(l) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  Result<void> set_fullscreen(std::string_view l, bool f) override {
    return op("fullscreen " + std::string(l) + (f ? " on" : " off"));
  }
  Result<void> focus(std::string_view l) override { return op("focus " + std::string(l)); }
  Result<void> destroy(std::string_view l) override {
    if (auto r = op("destroy " + std::string(l)); !r) return r;
    on.erase(on.find(l));
    return {};
  }
  Result<std::vector<webview::Display>> displays() override { return screens; }
  Result<webview::Display> display_of(std::string_view label) override {
    auto it = on.find(label);
    if (it == on.end() || display_unknown) return make_error("no such window");
    return it->second;
  }
  Result<Json> call(std::string_view, const std::string&, const Json&,
                    std::chrono::milliseconds) override {
    return Json();
  }
};

const webview::Display kLaptop{0, 0, 1920, 1080, true, "laptop"};
const webview::Display kProjector{1920, 0, 1280, 720, false, "projector"};

TEST(AudienceOpen, WithoutASecondDisplayOpensOnlyWhenForced) {
  FakeHost host;
  host.screens = {kLaptop};
  host.on["main"] = kLaptop;
  auto r = open_audience(host, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "");
  EXPECT_TRUE(host.log.empty());

  r = open_audience(host, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "window");
  EXPECT_EQ(host.log, (std::vector<std::string>{"create audience audience.html 1280x760",
                                                "center audience", "show audience", "focus main"}));
}

TEST(AudienceOpen, GoesFullScreenOnTheFirstDisplayThatIsNotTheMainWindows) {
  FakeHost host;
  host.screens = {kLaptop, kProjector};
  host.on["main"] = kProjector;  // the main window on the second display of the list
  auto r = open_audience(host, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "projector");
  EXPECT_EQ(host.log, (std::vector<std::string>{"create audience audience.html 1280x760",
                                                "move audience 40,40", "show audience",
                                                "fullscreen audience on", "focus main"}));
}

TEST(AudienceOpen, AnOpenSlidesWindowIsOnlyShownAndTheWordFollowsTheDisplaysNow) {
  FakeHost host;
  host.screens = {kLaptop};
  host.on["main"] = kLaptop;
  host.on["audience"] = kLaptop;
  auto r = open_audience(host, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "window");
  host.screens = {kLaptop, kProjector};
  r = open_audience(host, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "projector");
  EXPECT_EQ(host.log, (std::vector<std::string>{"show audience", "show audience"}));
}

TEST(AudienceOpen, FailuresCarryTheSystemsText) {
  struct Case {
    const char* name;
    bool has_main;
    const char* fail_on;
    const char* message;
  };
  const Case cases[] = {
      {"no main window", false, "", "The main window is missing."},
      {"creation refused", true, "create", "X error: BadWindow"},
      {"placement refused", true, "move", "X error: BadWindow"},
      {"focus refused", true, "focus", "X error: BadWindow"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    host.screens = {kLaptop, kProjector};
    if (c.has_main) host.on["main"] = kLaptop;
    host.fail_on = c.fail_on;
    auto r = open_audience(host, true);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message, c.message) << c.name;
  }
}

TEST(AudienceOpen, AMainWindowWhoseDisplayCannotBeToldChoosesNoDisplay) {
  FakeHost host;
  host.screens = {kLaptop, kProjector};
  host.on["main"] = kLaptop;
  host.display_unknown = true;
  auto r = open_audience(host, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, "");
  EXPECT_TRUE(host.log.empty());
}

TEST(AudienceClose, DestroysTheSlidesWindowOrDoesNothing) {
  FakeHost host;
  host.screens = {kLaptop};
  host.on["main"] = kLaptop;
  EXPECT_TRUE(close_audience(host));
  EXPECT_TRUE(host.log.empty());
  host.on["audience"] = kLaptop;
  EXPECT_TRUE(close_audience(host));
  EXPECT_EQ(host.log, std::vector<std::string>{"destroy audience"});
  EXPECT_FALSE(host.has_window("audience"));
}

}  // namespace
}  // namespace lumevo
