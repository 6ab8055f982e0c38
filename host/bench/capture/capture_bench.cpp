// What capture_take adds to the browser's own picture, on a real headless
// browser showing a detailed main page in the 1440 x 900 window: the command
// (picture, size check, id, .cap file written, folder tidied) against
// Page.captureScreenshot called directly with the first attempt's settings.
// Prints medians and the ratio.
//
//   capture_bench [samples]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "capture/capture_commands.h"
#include "common/config.h"
#include "main/app_protocol.h"
#include "main/assets.h"
#include "webview/chromium_launcher.h"
#include "webview/webview.h"
#include "webview/window_options.h"

using namespace lumevo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A page as busy as a teacher's: many cards with text and gradients.
constexpr const char* kPage = R"JS((() => {
  document.body.innerHTML = Array.from({ length: 60 }, (_, i) => `<div style="display:inline-block;
    width:210px;height:150px;margin:8px;padding:8px;border-radius:8px;vertical-align:top;
    background:linear-gradient(${i * 17}deg,#0f6e6e,#f3b13b);color:#fff;font:13px sans-serif">
    <b>Lesson ${i + 1}</b><p>${'Front office staff greet guests and settle accounts. '.repeat(3)}</p></div>`).join('');
  return document.querySelectorAll('div').length;
})())JS";

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

std::filesystem::path temp_folder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data());
}

void compare(webview::Host& host, int samples, const std::filesystem::path& folder) {
  auto evaluate = [&](const char* script) {
    return host.call("main", "Runtime.evaluate", {{"expression", script}, {"returnByValue", true}});
  };
  [[maybe_unused]] auto moved = host.call(
      "main", "Page.navigate", {{"url", std::string(config::kAppOrigin) + "/index.html"}});
  for (int i = 0; i < 200; ++i) {
    auto ready =
        evaluate("location.pathname === '/index.html' && document.readyState === 'complete'");
    if (ready && (*ready)["result"].value("value", false)) break;
    std::this_thread::sleep_for(50ms);
  }
  [[maybe_unused]] auto drawn = evaluate(kPage);
  auto store = std::make_shared<capture::CaptureStore>();
  store->set_folder(folder / "captures");
  capture::CaptureServices services{
      [&](const std::string& m, const Json& p, std::chrono::milliseconds limit) {
        return host.call("main", m, p, limit);
      },
      store};
  std::vector<double> command, direct;
  std::uint64_t bytes = 0;
  for (int i = 0; i < samples; ++i) {
    auto start = Clock::now();
    auto answer = capture::take(services, Json::object());
    command.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!answer["ok"].get<bool>()) {
      std::fprintf(stderr, "capture_take: %s\n", answer.dump().c_str());
      return;
    }
    bytes = answer["capture"]["bytes"].get<std::uint64_t>();
    start = Clock::now();
    auto raw = host.call("main", "Page.captureScreenshot",
                         {{"format", "webp"},
                          {"quality", 82},
                          {"captureBeyondViewport", false},
                          {"fromSurface", true}});
    direct.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!raw) return;
  }
  const double c = median(command), d = median(direct);
  std::printf(
      "whole window, %llu bytes: capture_take %.1f ms, Page.captureScreenshot %.1f ms, ratio "
      "%.2f\n",
      static_cast<unsigned long long>(bytes), c, d, c / d);
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  auto browser = find_browser();
  if (!browser) {
    std::fprintf(stderr, "%s\n", browser.error().message.c_str());
    return 1;
  }
  auto folder = temp_folder("lumevo-bench-capture");
  auto host = webview::make_host(make_chromium_launcher(*browser));
  AppProtocol protocol(embedded_assets(), nullptr, config::kAppOrigin);
  host->set_request_handler([&](const webview::Request& r) { return protocol.handle(r); });
  webview::Options o;
  o.profile_dir = folder / "browser";
  o.headless = webview::Headless::Yes;
  o.app_origin = config::kAppOrigin;
  std::thread loop([&] {
    if (auto started = host->start(o, webview::window_options(config::kMainWindow)); !started) {
      std::fprintf(stderr, "%s\n", started.error().message.c_str());
      return;
    }
    std::thread work([&] {
      compare(*host, samples, folder);
      host->quit(0);
    });
    [[maybe_unused]] auto r = host->run();
    work.join();
  });
  loop.join();
  host.reset();
  std::filesystem::remove_all(folder);
  return 0;
}
