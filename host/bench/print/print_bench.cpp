// What printing adds to the browser's own work, on a real headless browser
// showing 20 handout pages in the main window:
//  - print_preview (lay out, read the stream, summarise, keep) against
//    Page.printToPDF called directly with its answer inline;
//  - print_preview_page at 1000 pixels wide against poppler's own command,
//    `pdftoppm -png -scale-to-x 1000`, on the same page.
// Prints medians and ratios.
//
//   print_bench [samples]
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "commands/commands.h"
#include "core/base64.h"
#include "common/config.h"
#include "main/app_protocol.h"
#include "main/assets.h"
#include "webview/chromium_launcher.h"
#include "print/pdf_pages.h"
#include "print/print_commands.h"
#include "webview/webview.h"
#include "webview/window_options.h"

using namespace lumevo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 20;

// Twenty pages of what a handout holds: headings, paragraphs and a table.
constexpr const char* kHandout = R"JS((() => {
  document.head.innerHTML = `<style>
    @page { size: 210mm 297mm; margin: 14mm 14mm 16mm; }
    body { margin: 0; font: 10.5pt/1.38 sans-serif; }
    section { break-after: page; }
    section:last-child { break-after: auto; }
    table { border-collapse: collapse; width: 100%; }
    td, th { border: 1px solid #444; padding: 3pt; }
  </style>`;
  const para = 'Front office staff greet guests, confirm reservations and settle accounts. '.repeat(9);
  const rows = Array.from({ length: 12 }, (_, r) =>
    `<tr><td>${r + 1}</td><td>Task ${r + 1}</td><td>Observed</td><td>Score</td></tr>`).join('');
  document.body.innerHTML = Array.from({ length: 20 }, (_, i) => `<section>
    <h1>Lesson ${i + 1}: Front office operations</h1><p>${para}</p><p>${para}</p>
    <table><tr><th>#</th><th>Task</th><th>Evidence</th><th>Mark</th></tr>${rows}</table>
    <p>${para}</p></section>`).join('');
  return document.querySelectorAll('section').length;
})())JS";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The page pictures are single-threaded work measured on a machine shared
// with builds: processor time, of this thread or of the finished children,
// says what they cost where wall time says how busy the machine was.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double children_cpu_ms() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  auto ms = [](const timeval& v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

std::filesystem::path temp_folder(const char* name) {
  std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  return mkdtemp(pattern.data());
}

Json a4_job() {
  return {{"printer", ""},      {"copies", 1},
          {"collate", true},    {"pages", ""},
          {"color", true},      {"duplex", "none"},
          {"landscape", false}, {"paper", {{"id", nullptr}, {"width", 2100}, {"height", 2970}}},
          {"source", nullptr},  {"media", nullptr},
          {"quality", "normal"}};
}

Result<OrderedJson> run(const CommandTable& table, const std::string& name, const Json& args) {
  std::optional<Result<OrderedJson>> answer;
  CommandBridge(table, nullptr).dispatch("main", name, args, [&](Result<OrderedJson> r) {
    answer = std::move(r);
  });
  return std::move(*answer);
}

void compare(webview::Host& host, int samples, const std::filesystem::path& folder) {
  auto evaluate = [&](const char* script) {
    return host.call("main", "Runtime.evaluate", {{"expression", script}, {"returnByValue", true}});
  };
  // A page that stays: the launch page would replace itself mid-run.
  [[maybe_unused]] auto moved = host.call(
      "main", "Page.navigate", {{"url", std::string(config::kAppOrigin) + "/index.html"}});
  for (int i = 0; i < 200; ++i) {
    auto ready =
        evaluate("location.pathname === '/index.html' && document.readyState === 'complete'");
    if (ready && (*ready)["result"].value("value", false)) break;
    std::this_thread::sleep_for(50ms);
  }
  for (int i = 0; i < 200; ++i) {
    auto r = evaluate(kHandout);
    if (r && (*r)["result"].value("value", 0) == kPages) break;
    std::this_thread::sleep_for(50ms);
  }
  CommandTable table;
  print::add_print_commands(
      table, {[&](const std::string& m, const Json& p, std::chrono::milliseconds limit) {
                return host.call("main", m, p, limit);
              },
              nullptr,
              nullptr,
              {}});
  const Json direct_params = {
      {"paperWidth", 2100 / 254.0}, {"paperHeight", 2970 / 254.0}, {"preferCSSPageSize", true}};

  std::vector<double> direct, preview;
  int pages = 0;
  for (int i = 0; i < samples + 1; ++i) {  // the first of each is a warm-up
    auto t0 = Clock::now();
    auto pdf = host.call("main", "Page.printToPDF", direct_params);
    const double d = ms_since(t0);
    t0 = Clock::now();
    auto laid = run(table, "print_preview", {{"job", a4_job()}, {"run", 0}, {"key", "a4"}});
    const double p = ms_since(t0);
    if (!pdf || !laid) {
      std::fprintf(stderr, "layout failed: %s\n",
                   (!pdf ? pdf.error() : laid.error()).message.c_str());
      return;
    }
    pages = (*laid)["pages"];
    if (i == 0) continue;
    direct.push_back(d);
    preview.push_back(p);
  }
  const double d = median(direct), p = median(preview);
  std::printf(
      "%d-page layout, median of %d: print_preview %.1f ms, Page.printToPDF %.1f ms, ratio %.2f\n",
      pages, samples, p, d, p / d);

  // One page picture, 1000 pixels wide, from the kept PDF.
  std::vector<double> drawn;
  for (int i = 0; i < samples * 3 + 1; ++i) {
    const double t0 = thread_cpu_ms();
    auto picture =
        run(table, "print_preview_page", {{"run", 0}, {"key", "a4"}, {"page", 1}, {"width", 1000}});
    const double t = thread_cpu_ms() - t0;
    if (!picture) {
      std::fprintf(stderr, "drawing failed: %s\n", picture.error().message.c_str());
      return;
    }
    if (i > 0) drawn.push_back(t);
  }

  // The same page through pdftoppm, from the same browser's PDF.
  auto bytes = host.call("main", "Page.printToPDF", direct_params);
  std::vector<double> poppler;
  if (bytes) {
    // Where the time goes: drawing and PNG together, and the PNG alone.
    const std::string pdf = base64_decode((*bytes)["data"].get<std::string>()).value_or("");
    std::vector<double> draw, encode, text, command;
    std::size_t png_size = 0;
    std::vector<unsigned char> white(1000 * 1414 * 3, 255);
    for (int i = 0; i < samples * 3; ++i) {
      double t0 = thread_cpu_ms();
      auto png = print::draw_pdf_page(pdf, 1, 1000);
      draw.push_back(thread_cpu_ms() - t0);
      png_size = png ? png->size() : 0;
      t0 = thread_cpu_ms();
      auto address = base64_encode(png ? *png : std::string());
      text.push_back(thread_cpu_ms() - t0);
      t0 = thread_cpu_ms();
      auto via = run(table, "print_preview_page",
                     {{"run", 0}, {"key", "a4"}, {"page", 1}, {"width", 1000}});
      command.push_back(thread_cpu_ms() - t0);
      t0 = thread_cpu_ms();
      auto blank = print::encode_png(white.data(), 1000, 1414);
      encode.push_back(thread_cpu_ms() - t0);
    }
    std::printf(
        "  of which: drawing with PNG %.1f ms (%zu bytes), Base64 %.1f ms; a blank 1000 x 1414 RGB "
        "PNG alone %.1f ms; the command beside them %.1f ms\n",
        median(draw), png_size, median(text), median(encode), median(command));
    const auto pdf_path = folder / "handout.pdf";
    {
      auto raw = base64_decode((*bytes)["data"].get<std::string>());
      std::ofstream(pdf_path, std::ios::binary) << raw.value_or("");
    }
    const std::string tool = "pdftoppm -png -scale-to-x 1000 -scale-to-y -1 -f 1 -l 1 '" +
                             pdf_path.string() + "' '" + (folder / "page").string() + "'";
    for (int i = 0; i < samples + 1; ++i) {
      const double t0 = children_cpu_ms();
      const int status = std::system(tool.c_str());
      const double t = children_cpu_ms() - t0;
      if (status != 0) {
        std::printf("pdftoppm not available (install poppler-utils): skipped\n");
        poppler.clear();
        break;
      }
      if (i > 0) poppler.push_back(t);
    }
  }
  const double pic = median(drawn);
  if (poppler.empty()) {
    std::printf(
        "page picture at 1000 px, processor time, median of %zu: print_preview_page %.1f ms\n",
        drawn.size(), pic);
  } else {
    const double tool = median(poppler);
    std::printf(
        "page picture at 1000 px, processor time, median of %zu: print_preview_page %.1f ms, "
        "pdftoppm -png %.1f "
        "ms, "
        "ratio %.2f\n",
        drawn.size(), pic, tool, pic / tool);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  auto browser = find_browser();
  if (!browser) {
    std::fprintf(stderr, "%s\n", browser.error().message.c_str());
    return 1;
  }
  auto folder = temp_folder("lumevo-bench-print");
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
