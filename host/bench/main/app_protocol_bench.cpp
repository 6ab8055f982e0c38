// What one page request costs from the request to the body in hand, Brotli
// decompression included (nothing is cached), for the biggest embedded asset
// (three.js) and for a small one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "common/config.h"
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

}  // namespace
}  // namespace lumevo
