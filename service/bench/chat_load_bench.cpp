// The chat under many teachers at once, on loopback: two lumevo-service
// processes sharing one PostgreSQL database (a private server, as the tests
// start), then one service on an SQLite file. Each simulated teacher sends
// messages (every fifth with a small picture) through one service and reads
// its conversation back through the other, as a proxy spreading requests
// would. At the end every conversation is read whole: each message must be
// there exactly once. Says requests per second, p50/p99 latency, errors, the
// services' memory and CPU time, and the store's size.
//
//   service_chat_load_bench [--teachers 200] [--messages 10]
#include <fcntl.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base64.h"
#include "core/json.h"
#include "postgres_server.h"
#include "temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using lumevo::Json;

struct Options {
  int teachers = 200;
  int messages = 10;
};

// A lumevo-service process on a free port, its log in `log`.
struct Service {
  pid_t pid = -1;
  int port = 0;
};

Service start_service(const std::vector<std::string>& store_args,
                      const std::filesystem::path& lessons, const std::filesystem::path& log) {
  std::vector<std::string> args = {LUMEVO_SERVICE_EXE,
                                   "--lessons",
                                   lessons.string(),
                                   "--port",
                                   "0",
                                   "--rescan",
                                   "0",
                                   "--chat-messages",
                                   "10000",
                                   "--limit-address",
                                   "0",
                                   "--limit-daily",
                                   "0",
                                   "--limit-address-pictures",
                                   "0",
                                   "--limit-daily-pictures",
                                   "0"};
  args.insert(args.end(), store_args.begin(), store_args.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return {};
  Service s;
  s.pid = ::fork();
  if (s.pid == 0) {
    ::dup2(out[1], 1);
    const int to_log = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(to_log, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string banner;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') banner += c;
  ::close(out[0]);
  const std::size_t colon = banner.rfind(':');
  if (banner.rfind("listening on ", 0) != 0 || colon == std::string::npos) return {s.pid, 0};
  s.port = std::stoi(banner.substr(colon + 1));
  return s;
}

void stop(const Service& s) {
  if (s.pid <= 0) return;
  ::kill(s.pid, SIGTERM);
  int status = 0;
  ::waitpid(s.pid, &status, 0);
}

long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// User and system CPU seconds the process used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
    if (i == 15) break;
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string device_of(int teacher) {
  std::string id = "load-teacher-" + std::to_string(teacher) + "-";
  return id + std::string(64 - id.size(), 'x');
}

std::string png_picture() {
  std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(1000, 'p');
  return lumevo::base64_encode(bytes);
}

struct Figures {
  long requests = 0;
  long errors = 0;
  long lost = 0;        // messages sent (200) but not read back
  long duplicated = 0;  // messages read back more than once
  double seconds = 0;
  double p50_ms = 0;
  double p99_ms = 0;
};

Figures run_load(const std::vector<Service>& services, const Options& options) {
  std::mutex merge;
  std::vector<double> latencies;
  std::atomic<long> errors{0};
  std::vector<std::vector<std::string>> sent(static_cast<std::size_t>(options.teachers));
  const std::string picture = png_picture();
  const auto started = Clock::now();
  std::vector<std::thread> teachers;
  for (int t = 0; t < options.teachers; ++t) {
    teachers.emplace_back([&, t] {
      const Service& writes = services[static_cast<std::size_t>(t) % services.size()];
      const Service& reads = services[static_cast<std::size_t>(t + 1) % services.size()];
      httplib::Client to_write("127.0.0.1", writes.port), to_read("127.0.0.1", reads.port);
      for (httplib::Client* c : {&to_write, &to_read}) {
        c->set_read_timeout(60, 0);
        c->set_keep_alive(true);
      }
      std::vector<double> mine;
      std::int64_t since = 0;
      auto timed = [&](httplib::Client& c, const char* path, const Json& body) {
        const auto at = Clock::now();
        auto res = c.Post(path, body.dump(), "application/json");
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - at).count());
        if (!res || res->status != 200) {
          ++errors;
          return Json();
        }
        return Json::parse(res->body, nullptr, false);
      };
      for (int m = 0; m < options.messages; ++m) {
        const std::string text = "teacher " + std::to_string(t) + " message " + std::to_string(m);
        Json body{{"device", device_of(t)},
                  {"text", text},
                  {"since", since},
                  {"version", "0.5.8"},
                  {"os", "Linux"},
                  {"picture", nullptr},
                  {"context", {{"page", "#/ Home"}, {"quibo", ""}}}};
        if (m % 5 == 4) body["picture"] = {{"type", "image/png"}, {"data", picture}};
        if (!timed(to_write, "/api/app/chat-send", body).is_null()) sent[t].push_back(text);
        const Json state = timed(to_read, "/api/app/chat",
                                 {{"device", device_of(t)}, {"since", since}, {"os", "Linux"}});
        if (state.is_object())
          for (const Json& message : state["messages"])
            since = std::max(since, message["id"].get<std::int64_t>());
      }
      std::lock_guard lock(merge);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
    });
  }
  for (auto& t : teachers) t.join();
  Figures f;
  f.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  f.requests = static_cast<long>(latencies.size());
  f.errors = errors;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    f.p50_ms = latencies[latencies.size() / 2];
    f.p99_ms = latencies[latencies.size() * 99 / 100];
  }
  // Every conversation read whole, through the first service.
  httplib::Client check("127.0.0.1", services.front().port);
  for (int t = 0; t < options.teachers; ++t) {
    auto res = check.Post("/api/app/chat", Json{{"device", device_of(t)}, {"since", 0}}.dump(),
                          "application/json");
    std::map<std::string, int> seen;
    const Json whole = res && res->status == 200 ? Json::parse(res->body, nullptr, false) : Json();
    if (whole.is_object())
      for (const Json& message : whole["messages"]) ++seen[message["text"].get<std::string>()];
    for (const std::string& text : sent[t]) {
      if (seen[text] == 0) ++f.lost;
      if (seen[text] > 1) ++f.duplicated;
    }
  }
  return f;
}

void report(const char* what, const Figures& f, const std::vector<Service>& services,
            double machine_cpu, const std::string& store_size) {
  std::printf("%s\n", what);
  std::printf("  requests %ld in %.1f s: %.0f per second; latency p50 %.1f ms, p99 %.1f ms\n",
              f.requests, f.seconds, static_cast<double>(f.requests) / f.seconds, f.p50_ms,
              f.p99_ms);
  std::printf("  errors %ld; messages lost %ld, kept twice %ld\n", f.errors, f.lost, f.duplicated);
  for (const Service& s : services)
    std::printf("  service pid %d: highest memory %ld KiB, CPU %.1f s\n", s.pid, rss_kib(s.pid),
                cpu_seconds(s.pid));
  std::printf("  whole machine CPU busy during the run: %.1f s; store size %s\n", machine_cpu,
              store_size.c_str());
}

// Busy CPU seconds of the whole machine so far (every core).
double machine_busy() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  double user, nice, system, idle;
  stat >> cpu >> user >> nice >> system >> idle;
  return (user + nice + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--teachers") options.teachers = std::stoi(argv[i + 1]);
    if (arg == "--messages") options.messages = std::stoi(argv[i + 1]);
  }
  ::signal(SIGPIPE, SIG_IGN);
  lumevo::testing::TempDir folder("lumevo-chat-load");
  folder.write("lessons/manifest.json", R"({"version":"1","load":{"index":[],"audience":[]}})");
  const auto lessons = folder.path() / "lessons";
  int failed = 0;

  std::string why;
  auto* server = lumevo::service::test_support::PostgresServer::shared(&why);
  if (server == nullptr) {
    std::printf("PostgreSQL: not run: %s\n", why.c_str());
  } else {
    const std::string uri = server->fresh_database();
    std::vector<Service> services;
    for (int i = 0; i < 2; ++i)
      services.push_back(start_service({"--database", uri}, lessons, folder.path() / "pg.log"));
    if (services[0].port == 0 || services[1].port == 0) {
      std::printf("PostgreSQL: a service did not start; see %s\n",
                  (folder.path() / "pg.log").c_str());
      return 1;
    }
    const double busy = machine_busy();
    const Figures f = run_load(services, options);
    const double used = machine_busy() - busy;
    PGconn* conn = PQconnectdb(uri.c_str());
    PGresult* size = PQexec(conn, "SELECT pg_size_pretty(pg_database_size(current_database()))");
    const std::string bytes = PQntuples(size) == 1 ? PQgetvalue(size, 0, 0) : "?";
    PQclear(size);
    PQfinish(conn);
    report(("PostgreSQL, two services, " + std::to_string(options.teachers) + " teachers x " +
            std::to_string(options.messages) + " messages")
               .c_str(),
           f, services, used, bytes + " (the whole database, with its empty tables)");
    for (const Service& s : services) stop(s);
    failed += f.errors + f.lost + f.duplicated > 0;
  }

  {
    const auto file = folder.path() / "chat.db";
    std::vector<Service> services{
        start_service({"--data", file.string()}, lessons, folder.path() / "sqlite.log")};
    if (services[0].port == 0) {
      std::printf("SQLite: the service did not start\n");
      return 1;
    }
    const double busy = machine_busy();
    const Figures f = run_load(services, options);
    const double used = machine_busy() - busy;
    std::uintmax_t bytes = 0;
    for (const std::string& part : {file.string(), file.string() + "-wal"}) {
      std::error_code ec;
      const auto size = std::filesystem::file_size(part, ec);
      if (!ec) bytes += size;
    }
    report(("SQLite, one service, " + std::to_string(options.teachers) + " teachers x " +
            std::to_string(options.messages) + " messages")
               .c_str(),
           f, services, used, std::to_string(bytes / 1024) + " KiB (file and WAL)");
    stop(services[0]);
    failed += f.errors + f.lost + f.duplicated > 0;
  }
  return failed == 0 ? 0 : 1;
}
