// lumevo-service under load on loopback: wrk's clients ask for the content
// list and every file of the sample lessons while a few others misbehave
// (headers one byte a second, bodies and header lines past the limits,
// connections dropped halfway). Says requests per second, latency, the
// service's memory before, at its highest and after, and whether any
// well-behaved request failed (wrk counts errors and non-2xx answers).
//
//   service_load_bench [--seconds 30] [--connections 200] [--lessons DIR]
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  int seconds = 30;
  int connections = 200;
  std::string lessons = LUMEVO_SOURCE_DIR "/lessons";
};

long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

int threads_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

int connect_to(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(sock);
    return -1;
  }
  timeval cap{20, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &cap, sizeof cap);
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &cap, sizeof cap);
  return sock;
}

bool send_all(int sock, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(sock, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads until the server closes; what it said first.
std::string until_closed(int sock) {
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    if (got.size() < 64) got.append(buffer, static_cast<std::size_t>(n));
  }
  return got.substr(0, got.find("\r\n"));
}

struct Misbehaviour {
  std::atomic<long> slow_dropped{0};
  std::atomic<long> too_large_refused{0};
  std::atomic<long> long_lines_cut{0};
  std::atomic<long> halfway_drops{0};
};

const std::string kHead = "POST /api/app/content HTTP/1.1\r\nHost: 127.0.0.1\r\n";

// Headers one byte a second, started again each time the server drops it.
void slow_client(int port, const std::atomic<bool>& stop, Misbehaviour& seen) {
  while (!stop) {
    const int sock = connect_to(port);
    if (sock < 0) return;
    const std::string head = kHead + "X-Slow: " + std::string(100'000, 'a');
    for (char byte : head) {
      if (stop || !send_all(sock, std::string_view(&byte, 1))) break;
      std::this_thread::sleep_for(1s);
      char peek;
      const ssize_t n = ::recv(sock, &peek, 1, MSG_DONTWAIT | MSG_PEEK);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) break;
    }
    if (!stop) ++seen.slow_dropped;
    ::close(sock);
  }
}

// Bodies past the 16 MB limit (with and without a length) and a header line
// of 4 MB, each until the server answers or cuts it.
void greedy_client(int port, const std::atomic<bool>& stop, Misbehaviour& seen) {
  const std::string body(17 * 1024 * 1024, ' ');
  for (int round = 0; !stop; ++round) {
    const int sock = connect_to(port);
    if (sock < 0) return;
    if (round % 2 == 0) {
      send_all(sock, kHead + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
      send_all(sock, body);
      if (until_closed(sock).find(" 413 ") != std::string::npos) ++seen.too_large_refused;
    } else {
      send_all(sock, kHead + "X-Long: ");
      send_all(sock, std::string(4 * 1024 * 1024, 'a'));
      until_closed(sock);
      ++seen.long_lines_cut;
    }
    ::close(sock);
  }
}

// Half a request, or the start of an answer, then gone.
void dropping_client(int port, const std::string& file_key, const std::atomic<bool>& stop,
                     Misbehaviour& seen) {
  const std::string file_body = lumevo::Json{{"path", file_key}}.dump();
  for (int round = 0; !stop; ++round) {
    const int sock = connect_to(port);
    if (sock < 0) return;
    if (round % 2 == 0) {
      send_all(sock, kHead + "Content-Length: 100\r\n\r\n{\"vers");
    } else {
      send_all(sock, "POST /api/app/file HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                         std::to_string(file_body.size()) + "\r\n\r\n" + file_body);
      char buffer[100];
      ::recv(sock, buffer, sizeof buffer, 0);
    }
    ::close(sock);
    ++seen.halfway_drops;
    std::this_thread::sleep_for(50ms);
  }
}

std::string lua_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string first_match(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds")
      options.seconds = std::stoi(argv[i + 1]);
    else if (arg == "--connections")
      options.connections = std::stoi(argv[i + 1]);
    else if (arg == "--lessons")
      options.lessons = argv[i + 1];
  }
  if (std::system("wrk --version >/dev/null 2>&1") > 256) {
    std::cerr << "wrk is not installed (apt-get install wrk)\n";
    return 2;
  }

  // The service, on a free port, with no timed rescans.
  int out[2];
  if (::pipe(out) != 0) return 1;
  const pid_t service = ::fork();
  if (service == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);  // one log line per request
    ::execl(LUMEVO_SERVICE_EXE, "lumevo-service", "--lessons", options.lessons.c_str(), "--port",
            "0", "--rescan", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string banner;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') banner += c;
  const std::string port_text = first_match(banner, ":(\\d+)$");
  if (port_text.empty()) {
    std::cerr << "the service did not start: " << banner << "\n";
    return 1;
  }
  const int port = std::stoi(port_text);

  httplib::Client client("127.0.0.1", port);
  auto listed =
      client.Post("/api/app/content", R"({"version":"0.5.8","os":"Linux"})", "application/json");
  if (!listed || listed->status != 200) {
    std::cerr << "no content list\n";
    return 1;
  }
  const lumevo::Json content = lumevo::Json::parse(listed->body);
  std::vector<std::string> keys;
  for (const auto& file : content["files"]) keys.push_back(file["path"]);

  // wrk asks for the list, then each file in turn, over and over.
  const std::filesystem::path script = std::filesystem::temp_directory_path() /
                                       ("lumevo-load-" + std::to_string(::getpid()) + ".lua");
  {
    std::ofstream lua(script);
    lua << "local bodies = {}\nlocal paths = {}\n";
    lua << "paths[1] = \"/api/app/content\"\nbodies[1] = "
        << lua_string(R"({"version":"0.5.8","os":"Linux"})") << "\n";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      lua << "paths[" << i + 2 << "] = \"/api/app/file\"\nbodies[" << i + 2 << "] = "
          << lua_string(
                 lumevo::Json{{"version", "0.5.8"}, {"os", "Linux"}, {"path", keys[i]}}.dump())
          << "\n";
    }
    lua << "local n = 0\n"
           "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
           "request = function()\n"
           "  n = n % #paths + 1\n"
           "  return wrk.format(\"POST\", paths[n], nil, bodies[n])\n"
           "end\n";
  }

  const long rss_start = rss_kib(service);
  std::atomic<bool> stop{false};
  std::atomic<long> rss_peak{rss_start};
  std::atomic<int> threads_peak{threads_of(service)};
  std::thread sampler([&] {
    while (!stop) {
      rss_peak = std::max(rss_peak.load(), rss_kib(service));
      threads_peak = std::max(threads_peak.load(), threads_of(service));
      std::this_thread::sleep_for(100ms);
    }
  });
  Misbehaviour seen;
  std::vector<std::thread> bad;
  for (int i = 0; i < 4; ++i) bad.emplace_back(slow_client, port, std::cref(stop), std::ref(seen));
  for (int i = 0; i < 2; ++i)
    bad.emplace_back(greedy_client, port, std::cref(stop), std::ref(seen));
  for (int i = 0; i < 2; ++i)
    bad.emplace_back(dropping_client, port, keys.back(), std::cref(stop), std::ref(seen));

  const std::string command = "wrk -t2 -c" + std::to_string(options.connections) + " -d" +
                              std::to_string(options.seconds) + "s --timeout 10s --latency -s " +
                              script.string() + " http://127.0.0.1:" + port_text + " 2>&1";
  std::string report;
  if (FILE* wrk = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, wrk)) report += buffer;
    ::pclose(wrk);
  }
  stop = true;
  for (auto& t : bad) t.join();
  sampler.join();
  std::this_thread::sleep_for(1s);
  const long rss_end = rss_kib(service);
  const int threads_end = threads_of(service);
  ::kill(service, SIGTERM);
  ::waitpid(service, nullptr, 0);
  std::filesystem::remove(script);

  const std::string requests = first_match(report, R"((\d+) requests in)");
  const std::string non_2xx = first_match(report, R"(Non-2xx or 3xx responses: (\d+))");
  const std::string socket_errors = first_match(report, R"(Socket errors: ([^\n]+))");
  std::cout << report << "\n";
  std::cout << "files of the sample lessons: " << keys.size() << "\n"
            << "requests: " << requests
            << ", per second: " << first_match(report, R"(Requests/sec:\s+([\d.]+))") << "\n"
            << "latency p50: " << first_match(report, R"(\n\s+50%\s+(\S+))")
            << ", p99: " << first_match(report, R"(\n\s+99%\s+(\S+))") << "\n"
            << "well-behaved requests failed: " << (non_2xx.empty() ? "0" : non_2xx)
            << " non-2xx; socket errors: " << (socket_errors.empty() ? "none" : socket_errors)
            << "\n"
            << "service RSS: " << rss_start / 1024 << " MB at the start, " << rss_peak / 1024
            << " MB at the highest, " << rss_end / 1024 << " MB at the end\n"
            << "service threads: " << threads_peak << " at the most, " << threads_end
            << " at the end\n"
            << "misbehaving clients: " << seen.slow_dropped << " slow ones dropped, "
            << seen.too_large_refused << " bodies refused 413, " << seen.long_lines_cut
            << " long header lines cut, " << seen.halfway_drops << " halfway drops\n";
  const bool failed = !non_2xx.empty() || !socket_errors.empty() || requests.empty();
  return failed ? 1 : 0;
}
