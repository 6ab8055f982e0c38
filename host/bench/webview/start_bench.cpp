// From the start of the process to the launch page's first paint, through the
// web view host (app protocol, interception, the invoke script), against the
// machine's Chromium started with the same flags on the same page read from
// files. Prints both medians and their ratio.
//
//   webview_start_bench [samples]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/config.h"
#include "main/app_protocol.h"
#include "main/assets.h"
#include "webview/chromium_launcher.h"
#include "webview/browser_arguments.h"
#include "webview/devtools_connection.h"
#include "webview/webview.h"
#include "webview/window_options.h"

using namespace lumevo;
using namespace std::chrono_literals;

namespace {

// The page's start and its first paint as milliseconds since the epoch,
// once the page has painted.
constexpr const char* kPaintScript =
    "(() => { const e = performance.getEntriesByName('first-contentful-paint')[0];"
    " return e ? [performance.timeOrigin, performance.timeOrigin + e.startTime] : 0; })()";

// A value of -1 means the time was never measured, which main can tell from a real one because
// real times count up from t0.
struct Start {
  double page = -1;   // the launch page's navigation began
  double paint = -1;  // its first paint
};

// The page reports its times on the epoch scale, so this has to be the system clock: a
// steady_clock value has another zero and could not be subtracted from them.
double epoch_ms() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Both times counted from t0.
Start paint_of(const std::function<Result<Json>(const Json&)>& evaluate, double t0) {
  // Up to 400 tries with 25 ms between them give the page at least 10 seconds. A failed call is
  // simply tried again, since the page may not be there to answer yet.
  for (int i = 0; i < 400; ++i) {
    // returnByValue puts the array itself in the answer. The script gives 0 until the paint entry
    // exists, so the array check below is what tells painted from not yet.
    auto r = evaluate({{"expression", kPaintScript}, {"returnByValue", true}});
    if (r) {
      const Json v = (*r)["result"].value("value", Json());
      if (v.is_array() && v.size() == 2) return {v[0].get<double>() - t0, v[1].get<double>() - t0};
    }
    std::this_thread::sleep_for(25ms);
  }
  return {};
}

std::filesystem::path temp_folder(const char* name) {
  // mkdtemp replaces the six X characters in place, so the pattern must be a writable string. The
  // pointer it returns points into that string and is copied into the path before the string goes
  // away.
  std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data());
}

Start through_host(const std::filesystem::path& browser) {
  auto folder = temp_folder("lumevo-bench-host");
  // Taken before the host is made, so the browser's launch is part of the measured time.
  double t0 = epoch_ms();
  auto host = webview::make_host(make_chromium_launcher(browser));
  AppProtocol protocol(embedded_assets(), nullptr, config::kAppOrigin);
  host->set_request_handler([&](const webview::Request& r) { return protocol.handle(r); });
  webview::Options o;
  o.profile_dir = folder / "browser";
  o.headless = webview::Headless::Yes;
  o.app_origin = config::kAppOrigin;
  Start start;
  std::thread loop([&] {
    if (!host->start(o, webview::window_options(config::kMainWindow))) return;
    // host->run() holds the loop thread until quit, so the polling needs a thread of its own. That
    // thread ends the run by calling quit, whether or not a paint was seen.
    std::thread watch([&] {
      start =
          paint_of([&](const Json& p) { return host->call("main", "Runtime.evaluate", p); }, t0);
      host->quit(0);
    });
    [[maybe_unused]] auto r = host->run();
    watch.join();
  });
  // The watch thread is joined inside the loop thread, so after this join nothing else writes
  // `start` and it can be read without a lock.
  loop.join();
  // The host goes before its folder, because the browser profile lies inside that folder.
  host.reset();
  std::filesystem::remove_all(folder);
  return start;
}

Start bare(const std::filesystem::path& browser, const std::filesystem::path& pages) {
  auto folder = temp_folder("lumevo-bench-bare");
  webview::Options o;
  o.headless = webview::Headless::Yes;
  double t0 = epoch_ms();
  auto args = webview::browser_arguments(o, folder, "file://" + (pages / "launch.html").string());
  auto launched = make_chromium_launcher(browser)->launch(args);
  if (!launched) return {};
  // Both callbacks are empty because progress is found by polling, not by listening for events.
  auto conn = std::make_shared<webview::Connection>(
      std::move(launched->transport), [](webview::Event) {}, [] {});
  conn->start();
  std::string session;
  // The browser may answer before it has a page target, so the list is asked for again until one
  // can be attached to.
  for (int i = 0; i < 400 && session.empty(); ++i) {
    auto targets = conn->call("Target.getTargets");
    if (targets)
      for (const auto& t : (*targets)["targetInfos"])
        if (t.value("type", "") == "page") {
          // A flat attachment lets the page's calls share this one connection, told apart by the
          // session id passed with them.
          auto attached =
              conn->call("Target.attachToTarget", {{"targetId", t["targetId"]}, {"flatten", true}});
          if (attached) session = (*attached)["sessionId"];
          break;
        }
    if (session.empty()) std::this_thread::sleep_for(25ms);
  }
  Start start =
      paint_of([&](const Json& p) { return conn->call("Runtime.evaluate", p, session); }, t0);
  // The browser is asked to close first and gets up to 5 seconds; stop then deals with the process
  // before the connection and the profile folder go.
  [[maybe_unused]] auto closed = conn->call("Browser.close", Json::object(), {}, 5s);
  launched->process->stop(3s);
  conn->close();
  std::filesystem::remove_all(folder);
  return start;
}

// Sorts its own copy, so the caller's samples keep their order. An even count takes the upper of
// the two middle values: 400, 500, 600, 700 gives index 2, which is 600.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 in atoi and is raised to 1, so at least one sample runs.
  int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  auto browser = find_browser();
  if (!browser) {
    std::fprintf(stderr, "%s\n", browser.error().message.c_str());
    return 1;
  }
  // The same front end as plain files, for the bare browser.
  auto pages = temp_folder("lumevo-bench-pages");
  for (auto key : embedded_assets().keys()) {
    auto body = embedded_assets().get(key);
    // A leading slash has to go: joining a folder with an absolute path drops the folder, and the
    // file would land at the root of the disk.
    auto path = pages / std::string(key).substr(key.starts_with("/") ? 1 : 0);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << *body;
  }
  std::vector<double> hosted, plain, hosted_page, plain_page;
  for (int i = 0; i < samples; ++i) {  // interleaved, so drift hits both alike
    Start b = bare(*browser, pages);
    plain.push_back(b.paint);
    plain_page.push_back(b.page);
    Start h = through_host(*browser);
    hosted.push_back(h.paint);
    hosted_page.push_back(h.page);
    std::fprintf(stderr, "sample %d: host %.0f (page %.0f), bare %.0f (page %.0f)\n", i + 1,
                 h.paint, h.page, b.paint, b.page);
  }
  std::filesystem::remove_all(pages);
  double h = median(hosted), b = median(plain);
  std::printf(
      "launch page first paint, median of %d: lumevo host %.0f ms, bare browser %.0f ms, ratio "
      "%.2f\n(the page's own start: host %.0f ms, bare %.0f ms)\n",
      samples, h, b, b > 0 ? h / b : 0.0, median(hosted_page), median(plain_page));
  // With three samples one failed run still leaves a positive median; two make it -1 and the exit
  // code 1.
  return h > 0 && b > 0 ? 0 : 1;
}
