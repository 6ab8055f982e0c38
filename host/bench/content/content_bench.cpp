// The store's steady-state costs: the start-up sync when nothing changed, and
// the lesson script the main page asks for on every load.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "content/content_sync.h"
#include "core/sha256.h"

namespace lumevo {
namespace {

constexpr int kFiles = 2000;

std::string key_of(int i) {
  return "subjects/s" + std::to_string(i % 20) + "/decks/deck-" + std::to_string(i) + ".js";
}

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumevo-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// A store of kFiles small files, stored as a first sync would leave them.
ContentIndex fill_store(const std::filesystem::path& data) {
  ContentIndex index;
  index.version = "bench";
  std::filesystem::create_directories(data / "content" / "files");
  for (int i = 0; i < kFiles; ++i) {
    const std::string bytes = "registerDeck(" + std::to_string(i) + ");" + std::string(1000, 'x');
    std::ofstream(data / "content" / "files" / ContentStore::file_name_for(sha256_hex(bytes)),
                  std::ios::binary)
        << bytes;
    index.files[key_of(i)] = sha256_hex(bytes);
    index.load.index.push_back({i % 10 == 0 ? "style" : "script", key_of(i),
                                i % 20 == 0 ? std::optional<std::string>("print") : std::nullopt});
  }
  index.load.audience = index.load.index;
  std::ofstream(data / "content" / "index.json") << index_line(index);
  return index;
}

struct FilledStore {
  FilledStore() {
    fill_store(folder.path);
    store.open_in(folder.path);
  }
  BenchFolder folder;
  ContentStore store;
};

void BM_SyncWithNothingToDo(benchmark::State& state) {
  BenchFolder folder;
  const ContentIndex index = fill_store(folder.path);
  Json files = Json::array();
  for (const auto& [key, digest] : index.files)
    files.push_back({{"path", key}, {"sha256", digest}, {"size", 1000}});
  const std::string list = Json{{"files", files},
                                {"version", "bench"},
                                {"load", {{"index", Json::array()}, {"audience", Json::array()}}}}
                               .dump();

  httplib::Server server;
  server.Post("/api/app/content", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(list, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listening([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  ContentStore store;
  store.open_in(folder.path);
  ServiceClient client({"http://127.0.0.1:" + std::to_string(port)});
  LessonDownload download(store, client);
  for (auto _ : state) {
    Json answer = download.sync();
    if (answer["downloaded"] != 0) state.SkipWithError("the sync downloaded something");
    benchmark::DoNotOptimize(answer);
  }
  server.stop();
  listening.join();
}
BENCHMARK(BM_SyncWithNothingToDo)->Unit(benchmark::kMillisecond);

void BM_LessonScriptFor2000Entries(benchmark::State& state) {
  FilledStore filled;
  const ContentStore& store = filled.store;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string script = store.script("index");
    bytes = script.size();
    benchmark::DoNotOptimize(script);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LessonScriptFor2000Entries)->Unit(benchmark::kMicrosecond);

void BM_ReadLessonFile(benchmark::State& state) {
  FilledStore filled;
  const ContentStore& store = filled.store;
  int i = 0;
  for (auto _ : state) {
    auto bytes = store.read(key_of(i++ % kFiles));
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadLessonFile)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumevo
