// lumevo-service --lessons DIR --port N [--host 127.0.0.1]
// Serves a lessons folder to the app. Port 0 takes a free port; the line
// "listening on http://HOST:PORT" on standard output says which.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "common/log.h"
#include "content_service.h"
#include "http_server.h"

namespace {

constexpr std::string_view kArea = "service";
constexpr const char* kUsage =
    "usage: lumevo-service --lessons DIR --port N [--host 127.0.0.1]\n"
    "  Serves the lessons folder DIR to the app on http://HOST:N (N = 0: a free port).\n"
    "  SIGHUP hashes every file again; SIGTERM or SIGINT stops the service.\n";

struct Options {
  std::string lessons;
  int port = -1;
  std::string host = "127.0.0.1";
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--lessons") {
      options.lessons = value;
    } else if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      try {
        std::size_t used = 0;
        options.port = std::stoi(value, &used);
        if (used != value.size() || options.port < 0 || options.port > 65535) return std::nullopt;
      } catch (const std::exception&) {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (options.lessons.empty() || options.port < 0 || options.host.empty()) return std::nullopt;
  return options;
}

std::string url_host(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumevo;
  const std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }

  // Signals are taken by one thread with sigwait, so the handlers can do real
  // work (stop the server, rescan) instead of only setting a flag. Block them
  // before any other thread starts so every thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::error_code ec;
  if (!std::filesystem::is_directory(options->lessons, ec)) {
    log::error(kArea, "lessons folder " + options->lessons + ": not a folder");
    return 1;
  }
  service::ContentService content(options->lessons);
  service::HttpServer server(content);
  auto port = server.bind(options->host, options->port);
  if (!port) {
    log::error(kArea, port.error().message);
    return 1;
  }

  std::atomic<bool> run_ended{false};
  std::thread signal_thread([&] {
    for (;;) {
      int sig = 0;
      if (sigwait(&signals, &sig) != 0) continue;
      if (sig == SIGHUP) {
        const std::size_t files = content.rescan_all();
        log::info(kArea, "rescanned on SIGHUP: " + std::to_string(files) + " files");
        continue;
      }
      // A stop asked for before the accept loop started would be lost.
      while (!server.running() && !run_ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      server.stop();
      return;
    }
  });

  std::printf("listening on http://%s:%d\n", url_host(options->host).c_str(), *port);
  std::fflush(stdout);
  log::info(kArea, "serving " + content.root().string());
  const bool served = server.run();
  run_ended.store(true);

  // When serving ended by itself, wake the signal thread so it can be joined.
  pthread_kill(signal_thread.native_handle(), SIGTERM);
  signal_thread.join();
  log::info(kArea, "stopped");
  return served ? 0 : 1;
}
