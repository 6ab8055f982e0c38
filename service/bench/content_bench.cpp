// What the content list costs when nothing in the lessons folder changed: a
// walk with a stat per file and no hashing, the answer built (what each timer
// or SIGHUP rescan pays), and a request answered from the last walk.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>

#include "content_service.h"
#include "http_server.h"
#include "temp_folder.h"

namespace {

using lumevo::service::ContentService;
using lumevo::service::HttpServer;
using lumevo::service::LessonScanner;
using lumevo::service::test_support::TempFolder;

constexpr int kSubjects = 20;
constexpr int kFilesPerSubject = 100;  // 2,000 files in all

void fill(const TempFolder& lessons) {
  lessons.write("manifest.json", R"({"version": "bench", "load": {"index": [], "audience": []}})");
  const std::string body(2048, 'x');
  for (int s = 0; s < kSubjects; ++s) {
    for (int f = 0; f < kFilesPerSubject; ++f) {
      lessons.write(
          "subjects/s" + std::to_string(s) + "/lessons/content/f" + std::to_string(f) + ".js",
          body + std::to_string(f));
    }
  }
}

void BM_ContentUnchanged(benchmark::State& state) {
  TempFolder lessons;
  fill(lessons);
  ContentService content(lessons.path());
  if (!content.content()) state.SkipWithError("content failed");
  for (auto _ : state) {
    auto answer = content.content();
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_ContentUnchanged)->Unit(benchmark::kMillisecond);

// The walk alone, to tell the file system's share from the answer's.
void BM_ScanUnchanged(benchmark::State& state) {
  TempFolder lessons;
  fill(lessons);
  LessonScanner scanner(lessons.path());
  scanner.scan();
  for (auto _ : state) {
    auto files = scanner.scan();
    benchmark::DoNotOptimize(files);
  }
}
BENCHMARK(BM_ScanUnchanged)->Unit(benchmark::kMillisecond);

// Requests never walk the folder, so this stays flat however many files there are.
void BM_ContentUnchangedOverHttp(benchmark::State& state) {
  TempFolder lessons;
  fill(lessons);
  ContentService content(lessons.path());
  HttpServer server(content);
  auto port = server.bind("127.0.0.1", 0);
  if (!port) {
    state.SkipWithError("bind failed");
    return;
  }
  std::thread thread([&] { server.run(); });
  while (!server.running()) std::this_thread::yield();
  httplib::Client client("127.0.0.1", *port);
  for (auto _ : state) {
    auto res =
        client.Post("/api/app/content", R"({"version":"0.5.8","os":"Linux"})", "application/json");
    if (!res || res->status != 200) state.SkipWithError("request failed");
    benchmark::DoNotOptimize(res);
  }
  server.stop();
  thread.join();
}
BENCHMARK(BM_ContentUnchangedOverHttp)->Unit(benchmark::kMillisecond);

}  // namespace
