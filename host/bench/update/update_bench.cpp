// What Update now costs on this computer, apart from the restart: the feed
// read, the download of a 10 MB bundle with its progress, the signature check
// and install.sh unpacking it into a home, against libcurl fetching the same
// bytes into a file and nothing else. Then the check of a 100 MB release
// against Debian's `minisign -V` on the same file. Medians of several runs.
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "core/json.h"
#include "temp_dir.h"
#include "update/bundle_switch.h"
#include "update/release_signature.h"
#include "update/updater.h"

namespace fs = std::filesystem;
using namespace lumevo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 7;

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Bytes that do not compress, as an executable mostly does not.
void random_file(const fs::path& file, std::size_t size) {
  std::mt19937_64 random(42);
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const auto word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  std::ofstream(file, std::ios::binary) << bytes;
}

double median_ms(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <typename Fn>
double time_ms(Fn&& fn) {
  const auto start = Clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::size_t to_file(char* data, std::size_t size, std::size_t count, void* out) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(out));
}

}  // namespace

int main() {
  testing::TempDir dir("lumevo-update-bench");
  const fs::path d = dir.path();
  run("minisign -G -W -p '" + (d / "k.pub").string() + "' -s '" + (d / "k.key").string() +
      "' >/dev/null 2>&1");

  // A 10 MB bundle laid out as CPack makes it.
  const fs::path stage = d / "stage" / "lumevo-0.5.9-linux-x86_64";
  fs::create_directories(stage / "bin");
  random_file(stage / "bin" / "lumevo", 10u * 1024 * 1024);
  std::ofstream(stage / "VERSION") << "0.5.9\n";
  fs::copy_file(fs::path(LUMEVO_SOURCE_DIR) / "packaging" / "install.sh", stage / "install.sh");
  const fs::path bundle = d / "lumevo-0.5.9.tar.gz";
  run("tar -czf '" + bundle.string() + "' -C '" + (d / "stage").string() +
      "' lumevo-0.5.9-linux-x86_64");
  // As the release step signs: the trusted comment names the version and the bundle.
  run("minisign -S -s '" + (d / "k.key").string() + "' -m '" + bundle.string() +
      "' -t 'lumevo 0.5.9 lumevo-0.5.9-linux-x86_64.tar.gz' >/dev/null");
  const std::string release = slurp(bundle);
  const std::string signature = slurp(bundle.string() + ".minisig");

  httplib::Server server;
  std::string feed;
  server.Get("/updates/lumevo/latest.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(feed, "application/json");
  });
  server.Get("/updates/lumevo/bundle.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(release, "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  feed = nlohmann::json{{"version", "0.5.9"},
                        {"url", base + "/updates/lumevo/bundle.tar.gz"},
                        {"signature", signature}}
             .dump();

  std::vector<double> update_now;
  std::vector<double> plain;
  for (int i = 0; i < kRuns; ++i) {
    // A home with 0.5.8 installed, as the teacher's is.
    const fs::path home = d / ("home" + std::to_string(i));
    const fs::path root = home / ".local" / "lib" / "lumevo";
    fs::create_directories(root / "0.5.8" / "bin");
    fs::copy_file(stage / "install.sh", root / "0.5.8" / "install.sh");
    std::ofstream(root / "0.5.8" / "bin" / "lumevo") << "#!/bin/sh\n";
    std::ofstream(root / "0.5.8" / "VERSION") << "0.5.8\n";
    fs::create_directory_symlink("0.5.8", root / "current");

    update::UpdaterSettings settings;
    settings.feed_address = base + "/updates/lumevo/latest.json";
    settings.public_key = slurp(d / "k.pub");
    settings.installation = update::installation_of(root / "0.5.8" / "bin" / "lumevo");
    settings.current_version = "0.5.8";
    settings.download_dir = root;
    update::Updater updater(settings);
    update_now.push_back(time_ms([&] {
      auto checked = std::get<update::Checked>(updater.check());
      auto file = updater.fetch_verified(checked.key, *checked.update);
      if (!file || !update::install_bundle(settings.installation, *file, "0.5.9")) std::exit(1);
      fs::remove_all(file->parent_path());
    }));
    if (update::link_version(root, "current") != "0.5.9") std::exit(1);

    plain.push_back(time_ms([&] {
      std::FILE* out = std::fopen((d / "plain.tar.gz").c_str(), "wb");
      CURL* curl = curl_easy_init();
      const std::string url = base + "/updates/lumevo/bundle.tar.gz";
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, to_file);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
      curl_easy_perform(curl);
      curl_easy_cleanup(curl);
      std::fclose(out);
    }));
    fs::remove_all(home);
  }
  std::printf(
      "Update now, 10 MB bundle (%zu bytes gzip), feed + download + verify + install.sh: "
      "median %.1f ms over %d runs\n",
      release.size(), median_ms(update_now), kRuns);
  std::printf("plain libcurl download of the same bundle to a file: median %.1f ms\n",
              median_ms(plain));
  server.stop();
  serving.join();

  // Verifying a 100 MB release (prehashed, as minisign signs by default).
  const fs::path big = d / "big.tar.gz";
  random_file(big, 100u * 1024 * 1024);
  run("minisign -S -s '" + (d / "k.key").string() + "' -m '" + big.string() + "' >/dev/null");
  auto key = update::parse_update_key(slurp(d / "k.pub"));
  const std::string big_signature = slurp(big.string() + ".minisig");
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int i = 0; i < kRuns; ++i) {
    ours.push_back(time_ms([&] {
      if (!update::verify_release_file(*key, big, big_signature)) std::exit(1);
    }));
    theirs.push_back(time_ms([&] {
      run("minisign -Vq -p '" + (d / "k.pub").string() + "' -m '" + big.string() + "'");
    }));
  }
  std::printf("verify a 100 MB release: Lumevo median %.1f ms, minisign -V median %.1f ms\n",
              median_ms(ours), median_ms(theirs));
  return 0;
}
