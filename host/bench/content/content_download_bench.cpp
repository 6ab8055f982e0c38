// A first download of many lessons from lumevo-service on loopback, timed
// against plain libcurl fetching the same files one by one over one
// connection. Prints the median times of a few rounds and their ratio.
//
//   content_download_bench [files] [bytes per file] [rounds]   (default 2000 x 100000, 3)
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "content/content_sync.h"
#include "service_process.h"

namespace fs = std::filesystem;
using lumevo::Json;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

fs::path make_temp(const char* name) {
  std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data());
}

std::vector<std::string> make_lessons(const fs::path& root, int count, std::size_t size) {
  std::mt19937_64 random(42);
  std::vector<std::string> keys;
  Json index = Json::array();
  std::string bytes(size, '\0');
  for (int i = 0; i < count; ++i) {
    for (std::size_t k = 0; k + 8 <= size; k += 8) {
      const std::uint64_t word = random();
      std::memcpy(bytes.data() + k, &word, 8);
    }
    const std::string key =
        "subjects/s" + std::to_string(i % 20) + "/decks/deck-" + std::to_string(i) + ".js";
    fs::create_directories((root / key).parent_path());
    std::ofstream(root / key, std::ios::binary) << bytes;
    keys.push_back(key);
    index.push_back({{"kind", "script"}, {"path", key}});
  }
  std::ofstream(root / "manifest.json")
      << Json{{"version", "bench"}, {"load", {{"index", index}, {"audience", Json::array()}}}}
             .dump();
  return keys;
}

std::size_t to_file(char* data, std::size_t size, std::size_t count, void* out) {
  return std::fwrite(data, size, count, static_cast<FILE*>(out)) * size;
}

// The baseline: one reused connection, each body straight into its file.
double fetch_with_curl(const std::string& base, const std::vector<std::string>& keys,
                       const fs::path& into) {
  CURL* curl = curl_easy_init();
  const std::string url = base + "/api/app/file";
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  const auto start = Clock::now();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string body = Json{{"path", keys[i]}, {"version", "0.5.8"}, {"os", "bench"}}.dump();
    FILE* file = std::fopen((into / (std::to_string(i) + ".bin")).c_str(), "wb");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, to_file);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    CURLcode code = curl_easy_perform(curl);
    std::fclose(file);
    if (code != CURLE_OK) std::fprintf(stderr, "curl: %s\n", curl_easy_strerror(code));
  }
  const double took = seconds_since(start);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return took;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const std::size_t size = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : 100000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  if (!fs::exists(LUMEVO_SERVICE_BINARY)) {
    std::fprintf(stderr, "build lumevo-service first (%s)\n", LUMEVO_SERVICE_BINARY);
    return 2;
  }
  const fs::path lessons = make_temp("lumevo-bench-lessons");
  const fs::path plain = make_temp("lumevo-bench-curl");
  const auto keys = make_lessons(lessons, count, size);
  std::optional<lumevo::testing::ServiceProcess> running(std::in_place, LUMEVO_SERVICE_BINARY,
                                                         lessons);
  const std::string base = running->base();
  if (base.empty()) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);

  fetch_with_curl(base, keys, plain);  // warms the service's page cache and hashes
  lumevo::ServiceClient client({base});

  // Rounds alternate the two so that whatever else the machine does falls on
  // both alike; the medians are compared.
  std::vector<double> sync_times, again_times, curl_times;
  Json first, again;
  for (int round = 0; round < rounds; ++round) {
    const fs::path data = make_temp("lumevo-bench-data");
    lumevo::ContentStore store;
    store.open_in(data);
    lumevo::LessonDownload download(store, client);
    auto start = Clock::now();
    first = download.sync();
    sync_times.push_back(seconds_since(start));
    start = Clock::now();
    again = download.sync();
    again_times.push_back(seconds_since(start));
    curl_times.push_back(fetch_with_curl(base, keys, plain));
    fs::remove_all(data);
    if (!first.value("ok", false)) break;
  }
  const double sync_seconds = median(sync_times);
  const double again_seconds = median(again_times);
  const double curl_seconds = median(curl_times);

  const double megabytes = static_cast<double>(count) * static_cast<double>(size) / 1e6;
  std::printf("files %d, %.1f MB, median of %zu rounds\n", count, megabytes, sync_times.size());
  std::printf("content_sync first run   %.3f s  (%.0f MB/s)  %s\n", sync_seconds,
              megabytes / sync_seconds, first.dump().c_str());
  std::printf("content_sync nothing new %.3f s  %s\n", again_seconds, again.dump().c_str());
  std::printf("libcurl loop             %.3f s  (%.0f MB/s)\n", curl_seconds,
              megabytes / curl_seconds);
  std::printf("ratio sync / curl        %.2f\n", sync_seconds / curl_seconds);

  running.reset();
  for (const auto& folder : {lessons, plain}) fs::remove_all(folder);
  return first.value("ok", false) ? 0 : 1;
}
