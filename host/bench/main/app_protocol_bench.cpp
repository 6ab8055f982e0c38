// What one page request costs from the request to the body in hand, Brotli
// decompression included (nothing is cached), for the biggest embedded asset
// (three.js) and for a small one; and a range of a large lesson video.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/config.h"
#include "core/json.h"
#include "content/content_store.h"
#include "core/sha256.h"
#include "main/app_protocol.h"

namespace lumevo {
namespace {

struct Sized {
  std::string key;
  std::size_t size = 0;
};

// The embedded keys by decoded size, smallest first; empty files left out.
std::vector<Sized> assets_by_size() {
  std::vector<Sized> out;
  for (std::string_view key : embedded_assets().keys()) {
    const std::optional<std::string> bytes = embedded_assets().get(key);
    if (bytes && !bytes->empty()) out.push_back({std::string(key), bytes->size()});
  }
  std::sort(out.begin(), out.end(), [](const Sized& a, const Sized& b) { return a.size < b.size; });
  return out;
}

void serve(benchmark::State& state, const Sized& asset) {
  const AppProtocol protocol(embedded_assets(), nullptr, config::kAppOrigin);
  const webview::Request request{std::string(config::kAppOrigin) + asset.key, asset.key, {}};
  for (auto _ : state) {
    webview::Response response = protocol.handle(request);
    benchmark::DoNotOptimize(response.body.data());
    if (response.body.size() != asset.size) state.SkipWithError("wrong body");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * asset.size));
  state.SetLabel(asset.key + " (" + std::to_string(asset.size) + " bytes)");
}

void BM_ServeLargestAsset(benchmark::State& state) {
  const std::vector<Sized> assets = assets_by_size();
  if (assets.empty()) return state.SkipWithError("nothing is embedded");
  serve(state, assets.back());
}
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMicrosecond);

// A small script or style sheet of a few kilobytes: the common case.
void BM_ServeSmallAsset(benchmark::State& state) {
  const std::vector<Sized> assets = assets_by_size();
  auto small =
      std::find_if(assets.begin(), assets.end(), [](const Sized& a) { return a.size >= 1024; });
  if (small == assets.end()) return state.SkipWithError("no asset of a kilobyte or more");
  serve(state, *small);
}
BENCHMARK(BM_ServeSmallAsset)->Unit(benchmark::kMicrosecond);

// A page address that falls through every candidate to the main page.
void BM_ServeUnknownAddress(benchmark::State& state) {
  const AppProtocol protocol(embedded_assets(), nullptr, config::kAppOrigin);
  const webview::Request request{
      std::string(config::kAppOrigin) + "/no/such/place", "/no/such/place", {}};
  for (auto _ : state) {
    webview::Response response = protocol.handle(request);
    benchmark::DoNotOptimize(response.body.data());
  }
}
BENCHMARK(BM_ServeUnknownAddress)->Unit(benchmark::kMicrosecond);

// A 64 MB lesson video in a content store of its own.
class VideoStore {
 public:
  static constexpr std::size_t kSize = 64u * 1024 * 1024;
  static constexpr const char* kKey = "subjects/fbo/media/tour.mp4";

  VideoStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumevo-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(dir_ / "content" / "files");
    std::string video(kSize, 'v');
    const std::string digest = sha256_hex(video);
    std::ofstream(dir_ / "content" / "files" / ContentStore::file_name_for(digest),
                  std::ios::binary)
        << video;
    const Json index{{"version", "v1"},
                     {"files", {{kKey, digest}}},
                     {"load", {{"index", Json::array()}, {"audience", Json::array()}}}};
    std::ofstream(dir_ / "content" / "index.json") << index.dump();
    store.open_in(dir_);
  }
  ~VideoStore() { std::filesystem::remove_all(dir_); }

  ContentStore store;

 private:
  std::filesystem::path dir_;
};

// The same store read whole for every request, as a source that cannot open
// a file in parts is.
class WholeReads : public LessonSource {
 public:
  explicit WholeReads(const LessonSource& source) : source_(source) {}
  std::optional<std::string> read(std::string_view key) const override { return source_.read(key); }
  std::string script(std::string_view list) const override { return source_.script(list); }

 private:
  const LessonSource& source_;
};

// The last megabyte of the video, as a player asks for it to find the
// index at the end: arg 0 opens the file and reads the part, arg 1 reads the
// whole file first.
void BM_ServeRangeOfLargeLesson(benchmark::State& state) {
  const VideoStore video;
  const WholeReads whole(video.store);
  const LessonSource* source =
      state.range(0) == 0 ? static_cast<const LessonSource*>(&video.store) : &whole;
  const AppProtocol protocol(embedded_assets(), source, config::kAppOrigin);
  const std::string path = std::string("/") + VideoStore::kKey;
  webview::Request request{std::string(config::kAppOrigin) + path, path, {}};
  request.headers.emplace_back("Range", "bytes=-1048576");
  for (auto _ : state) {
    webview::Response response = protocol.handle(request);
    benchmark::DoNotOptimize(response.body.data());
    if (response.status != 206 || response.body.size() != 1048576)
      state.SkipWithError("wrong answer");
  }
  state.SetLabel(state.range(0) == 0 ? "part read from the file" : "whole file read");
}
BENCHMARK(BM_ServeRangeOfLargeLesson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumevo
