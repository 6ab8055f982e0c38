#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/log.h"

namespace lumevo::service {
namespace {

using httplib::Request;
using httplib::Response;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kArea = "http";
constexpr const char* kJson = "application/json";

// Messages that reach the teacher through the app are whole sentences.
constexpr const char* kManifestBroken =
    "The lessons on the server are being updated. Try again in a few minutes.";
constexpr const char* kFileNotFound = "That lesson file is not on the server.";

// The one range of "bytes=FIRST-" or "bytes=FIRST-LAST" within a file of
// `size` bytes, or nothing when it is not one the file holds. Several
// ranges are not asked for by the app and are refused.
std::optional<std::pair<std::uint64_t, std::uint64_t>> byte_range(const std::string& header,
                                                                  std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.compare(0, kUnit.size(), kUnit) != 0) return std::nullopt;
  const std::string_view asked = std::string_view(header).substr(kUnit.size());
  const auto dash = asked.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
  };
  const auto first = number(asked.substr(0, dash));
  if (!first || *first >= size) return std::nullopt;
  std::uint64_t last = size - 1;
  if (dash + 1 < asked.size()) {
    const auto end = number(asked.substr(dash + 1));
    if (!end || *end < *first) return std::nullopt;
    last = std::min(*end, size - 1);
  }
  return std::pair{*first, last};
}
constexpr const char* kServerError = "The server could not answer this request. Try again.";
constexpr const char* kTooLarge = "The request is too large for the server.";
constexpr const char* kBusy = "The server is busy. Try again in a moment.";

// Kept connections each hold one of the library's few worker threads while
// they wait, so that wait stays short whatever the read timeout.
constexpr std::chrono::seconds kMaxKeepAlive{5};

// Each request is read, handled and written on one worker thread, so the
// start time can wait there for the logger.
thread_local std::optional<Clock::time_point> request_started;

void send_error(Response& res, int status, std::string_view reason, std::string_view error) {
  res.status = status;
  res.set_content(OrderedJson{{"reason", reason}, {"error", error}}.dump(), kJson);
}

// Whether a body is shaped like a request at all before it is parsed: the
// requests are flat records, and a body of a few megabytes nested or split
// into millions of values would take a hundred times its size once parsed.
bool plain_enough(std::string_view text) {
  constexpr int kMaxDepth = 32;
  constexpr std::size_t kMaxValues = 10'000;
  int depth = 0;
  std::size_t separators = 0;
  bool in_text = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_text) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_text = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_text = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxDepth) return false;
        break;
      case ']':
      case '}':
        --depth;
        break;
      case ',':
      case ':':
        if (++separators > kMaxValues) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// The body as a JSON object, or nothing after answering 400.
std::optional<Json> json_body(std::string_view text, Response& res) {
  auto body = request_object(text);
  if (!body) {
    send_error(res, 400, "bad-request", body.error().message);
    return std::nullopt;
  }
  return std::move(*body);
}

const char* reason_for(int status) {
  switch (status) {
    case 400:
      return "bad-request";
    case 404:
      return "not-found";
    case 405:
      return "method-not-allowed";
    case 413:
      return "too-large";
    case 503:
      return "busy";
    default:
      return "server-error";
  }
}

const char* error_for(int status) {
  switch (status) {
    case 413:
      return kTooLarge;
    case 503:
      return kBusy;
    default:
      return kServerError;
  }
}

// httplib takes timeouts as seconds and microseconds.
std::pair<time_t, time_t> seconds_and_micros(std::chrono::milliseconds timeout) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  return {static_cast<time_t>(micros / 1'000'000), static_cast<time_t>(micros % 1'000'000)};
}

// Limits on the request line, headers, chunk lines and trailers. httplib reads
// these a byte at a time into a line that grows without bound, and keeps every
// header and trailer, so the limits are kept underneath it, in the stream it
// reads. After the head, lines are chunk sizes (one between each two pieces of
// body) and trailers; a run of lines with no body between is trailers.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr std::size_t kMaxHead = 64 * 1024;
constexpr std::size_t kMaxHeadLines = 200;
constexpr std::size_t kMaxLineBytesAfterHead = 64 * 1024;
constexpr std::size_t kMaxLinesWithoutBody = 16;

// Waits are cut into slices so that a stopping server ends its connections
// promptly instead of waiting out a client.
constexpr std::chrono::milliseconds kWaitSlice{100};

constexpr int kListenBacklog = 1024;

// One client's connection: a socket, or bytes in memory for fuzzing and tests.
class Connection {
 public:
  virtual ~Connection() = default;
  // Up to `size` bytes; 0 at the end of the input; -1 when nothing came
  // before the deadline or the read timeout, or the connection failed.
  virtual ssize_t read(char* data, std::size_t size, Clock::time_point deadline) = 0;
  virtual ssize_t write(const char* data, std::size_t size) = 0;
  virtual bool writable() = 0;
  // Whether a next request starts within `wait`.
  virtual bool request_waiting(std::chrono::milliseconds wait) = 0;
  virtual int socket() const = 0;
  virtual void remote(std::string& ip, int& port) const = 0;
  virtual void local(std::string& ip, int& port) const = 0;

  // Once a client broke a limit, nothing more is read from it.
  bool failed = false;
};

void address_of(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& in = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    port = ntohs(in.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    port = ntohs(in6.sin6_port);
  }
  ip = text;
}

class SocketConnection final : public Connection {
 public:
  SocketConnection(int fd, const ServerOptions& options, const std::atomic<bool>& stopping)
      : fd_(fd), options_(options), stopping_(stopping) {}

  ssize_t read(char* data, std::size_t size, Clock::time_point deadline) override {
    if (begin_ == end_) {
      if (!wait(POLLIN, std::min(deadline, Clock::now() + options_.read_timeout))) return -1;
      ssize_t n = 0;
      do {
        n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(data, buffer_.data() + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* data, std::size_t size) override {
    if (!writable()) return -1;
    ssize_t n = 0;
    do {
      n = ::send(fd_, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  bool writable() override { return wait(POLLOUT, Clock::now() + options_.write_timeout); }

  bool request_waiting(std::chrono::milliseconds wait_for) override {
    return begin_ != end_ || wait(POLLIN, Clock::now() + wait_for);
  }

  int socket() const override { return fd_; }
  void remote(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
  void local(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }

 private:
  bool wait(short events, Clock::time_point deadline) {
    for (;;) {
      if (stopping_.load()) return false;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
      if (ready > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  int fd_;
  const ServerOptions& options_;
  const std::atomic<bool>& stopping_;
  std::array<char, 16 * 1024> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

class MemoryConnection final : public Connection {
 public:
  explicit MemoryConnection(std::string_view input) : input_(input) {}

  ssize_t read(char* data, std::size_t size, Clock::time_point) override {
    const std::size_t n = std::min(size, input_.size());
    std::memcpy(data, input_.data(), n);
    input_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* data, std::size_t size) override {
    output.append(data, size);
    return static_cast<ssize_t>(size);
  }
  bool writable() override { return true; }
  bool request_waiting(std::chrono::milliseconds) override { return !input_.empty(); }
  int socket() const override { return -1; }
  void remote(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void local(std::string& ip, int& port) const override { remote(ip, port); }

  std::string output;

 private:
  std::string_view input_;
};

// The stream httplib reads one request from, keeping the limits above.
class RequestStream final : public httplib::Stream {
 public:
  RequestStream(Connection& connection, const ServerOptions& options)
      : connection_(connection),
        head_deadline_(Clock::now() + options.head_timeout),
        request_deadline_(Clock::now() + options.request_timeout) {}

  bool is_readable() const override { return !connection_.failed; }
  bool is_writable() const override { return connection_.writable(); }

  ssize_t read(char* data, std::size_t size) override {
    if (connection_.failed) return -1;
    const ssize_t n = connection_.read(data, size, head_done_ ? request_deadline_ : head_deadline_);
    if (n < 0) connection_.failed = true;
    if (n <= 0) return n;
    if (size == 1) {
      if (!count_line_byte(*data)) {
        connection_.failed = true;
        return -1;
      }
    } else {
      // Lines are read a byte at a time; a larger read is a body's bytes.
      head_done_ = true;
      line_ = 0;
      lines_ = 0;
    }
    return n;
  }

  ssize_t write(const char* data, std::size_t size) override {
    return connection_.write(data, size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    connection_.remote(ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    connection_.local(ip, port);
  }
  socket_t socket() const override { return connection_.socket(); }

 private:
  bool count_line_byte(char byte) {
    ++line_bytes_;
    if (byte == '\n') {
      ++lines_;
      // An empty line ends the head; the count starts again for what follows.
      if (!head_done_ && (line_ == 0 || (line_ == 1 && last_ == '\r'))) {
        head_done_ = true;
        line_bytes_ = 0;
        lines_ = 0;
      }
      line_ = 0;
    } else {
      ++line_;
    }
    last_ = byte;
    if (line_ > kMaxLine) return false;
    if (!head_done_) return line_bytes_ <= kMaxHead && lines_ <= kMaxHeadLines;
    return line_bytes_ <= kMaxLineBytesAfterHead && lines_ <= kMaxLinesWithoutBody;
  }

  Connection& connection_;
  const Clock::time_point head_deadline_;
  const Clock::time_point request_deadline_;
  bool head_done_ = false;
  std::size_t line_ = 0;
  std::size_t lines_ = 0;
  std::size_t line_bytes_ = 0;
  char last_ = 0;
};

// Set on the accepting thread while it turns away a connection no thread or
// waiting place was left for.
thread_local bool turning_away = false;

// httplib's thread pool, with its queue of accepted connections bounded.
class BoundedQueue final : public httplib::TaskQueue {
 public:
  // `waiting` outlives the queue, which httplib deletes when serving ends.
  BoundedQueue(std::size_t threads, std::size_t max_waiting,
               std::shared_ptr<std::atomic<std::size_t>> waiting)
      : max_waiting_(max_waiting), waiting_(std::move(waiting)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
      threads_.emplace_back([this] { work(); });
  }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      if (jobs_.size() < max_waiting_) {
        jobs_.push_back(std::move(fn));
        waiting_->store(jobs_.size());
        wake_.notify_one();
        return;
      }
    }
    // The job is the connection's own handler; run here with turning_away
    // set, it answers 503 at once and closes the socket.
    turning_away = true;
    fn();
    turning_away = false;
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shutting_down_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return shutting_down_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        waiting_->store(jobs_.size());
      }
      fn();
    }
  }

  const std::size_t max_waiting_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::shared_ptr<std::atomic<std::size_t>> waiting_;
  bool shutting_down_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

// httplib's server with its own connection loop: a bounded number of
// connections, each request's head and whole read under a deadline, and the
// line limits above.
class BoundedServer final : public httplib::Server {
 public:
  explicit BoundedServer(const ServerOptions& options) : options_(options) {
    new_task_queue = [this] {
      return new BoundedQueue(options_.max_connections, options_.max_waiting, waiting_);
    };
  }

  ConnectionLoad load() const { return {serving_.load(), waiting_->load()}; }

  // httplib listens with a backlog of 5, so a burst of clients finds the
  // queue full and waits out SYN retries (1, 3, 7 seconds); listening again
  // on the bound socket only makes the queue longer.
  void widen_backlog() { ::listen(svr_sock_, kListenBacklog); }

  void stop_serving() {
    stopping_.store(true);
    stop();
  }

  std::string answer_bytes(std::string_view bytes) {
    MemoryConnection connection(bytes);
    serve(connection);
    return std::move(connection.output);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (turning_away) {
      turn_away(sock);
      return false;
    }
    ++serving_;
    SocketConnection connection(sock, options_, stopping_);
    serve(connection);
    --serving_;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
  }

  void serve(Connection& connection) {
    // The first request may take the read timeout to start; later ones on a
    // kept connection get the shorter keep-alive wait.
    std::chrono::milliseconds wait = options_.read_timeout;
    for (std::size_t left = std::max<std::size_t>(options_.max_requests_per_connection, 1);
         left > 0 && !stopping_.load() && !connection.failed; --left) {
      if (!connection.request_waiting(wait)) return;
      RequestStream stream(connection, options_);
      bool closed = false;
      if (!process_request(stream, left == 1, closed, nullptr) || closed) return;
      wait = std::min<std::chrono::milliseconds>(options_.read_timeout, kMaxKeepAlive);
    }
  }

  // Said without reading the request, so it costs the accepting thread nothing.
  static void turn_away(socket_t sock) {
    static const std::string answer = [] {
      const std::string body = OrderedJson{{"reason", "busy"}, {"error", kBusy}}.dump();
      return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
             "Content-Length: " +
             std::to_string(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body;
    }();
    [[maybe_unused]] const ssize_t sent =
        ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(sock, SHUT_WR);
    ::close(sock);
    log::warn(kArea, "connection turned away: every thread and waiting place is taken");
  }

  const ServerOptions& options_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> serving_{0};
  std::shared_ptr<std::atomic<std::size_t>> waiting_ =
      std::make_shared<std::atomic<std::size_t>>(0);
};

Result<Json> request_object(std::string_view body) {
  if (!plain_enough(body)) return make_error("The request is not in the shape the server reads.");
  Json parsed = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return make_error("The request is not JSON.");
  if (!parsed.is_object()) return make_error("The request must be a JSON object.");
  return parsed;
}

HttpServer::HttpServer(ContentService& content, ServerOptions options,
                       std::vector<ExtraRoute> extra_routes)
    : content_(content),
      options_(options),
      extra_routes_(std::move(extra_routes)),
      server_(std::make_unique<BoundedServer>(options_)),
      large_bodies_free_(options_.large_bodies) {
  register_routes();
  rescan();
}

HttpServer::~HttpServer() = default;

bool HttpServer::running() const { return server_->is_running(); }

ConnectionLoad HttpServer::load() const { return server_->load(); }

std::string HttpServer::answer_bytes(std::string_view bytes) {
  return server_->answer_bytes(bytes);
}

// Whatever the transfer coding, no more than max_body bytes are kept: a longer
// body is read to its end and dropped as it comes (so the client still reads
// its answer), then answered 413. httplib itself only bounds bodies that give
// their length. A body growing past small_body needs a large-body place.
std::optional<std::string> HttpServer::read_body(const httplib::ContentReader& reader,
                                                 Response& res, std::size_t max_body,
                                                 bool& holds_place) {
  std::string body;
  bool too_large = false;
  bool busy = false;
  const bool read = reader([&](const char* data, std::size_t length) {
    if (too_large || busy) return true;
    if (length > max_body - body.size()) {
      too_large = true;
    } else if (!holds_place && body.size() + length > options_.small_body) {
      std::size_t free = large_bodies_free_.load();
      while (free > 0 && !large_bodies_free_.compare_exchange_weak(free, free - 1)) {
      }
      holds_place = free > 0;
      busy = !holds_place;
    }
    if (too_large || busy) {
      std::string().swap(body);
      return true;
    }
    body.append(data, length);
    return true;
  });
  if (too_large || res.status == 413) {
    send_error(res, 413, reason_for(413), kTooLarge);
    return std::nullopt;
  }
  if (busy) {
    res.set_header("Retry-After", "1");
    send_error(res, 503, reason_for(503), kBusy);
    return std::nullopt;
  }
  if (!read) {
    send_error(res, 400, reason_for(400), "The request could not be read.");
    return std::nullopt;
  }
  return body;
}

void HttpServer::register_routes() {
  using Handler = void (HttpServer::*)(const Request&, const std::string& body, Response&);
  struct Route {
    const char* path;
    Handler handler;
  };
  // Every route answers POST only.
  static const std::vector<Route> routes{
      {"/api/app/content", &HttpServer::handle_content},
      {"/api/app/file", &HttpServer::handle_file},
  };
  // Every body goes through read_body, the refusals' too.
  using ContentReader = httplib::ContentReader;
  // A large body's place is held until its request is handled.
  struct Place {
    std::atomic<std::size_t>& free;
    bool held = false;
    ~Place() {
      if (held) free.fetch_add(1);
    }
  };
  for (const Route& route : routes) {
    server_->Post(route.path, [this, handler = route.handler](const Request& req, Response& res,
                                                              const ContentReader& reader) {
      Place place{large_bodies_free_};
      if (auto body = read_body(reader, res, options_.max_body, place.held))
        (this->*handler)(req, *body, res);
    });
  }

  for (const ExtraRoute& route : extra_routes_) {
    if (route.method == ExtraRoute::Method::Get) {
      server_->Get(route.path, [&route](const Request& req, Response& res) {
        route.handle(req, std::string(), res);
      });
      continue;
    }
    server_->Post(
        route.path, [this, &route](const Request& req, Response& res, const ContentReader& reader) {
          Place place{large_bodies_free_};
          const std::size_t most =
              route.max_body > 0 ? std::min(route.max_body, options_.max_body) : options_.max_body;
          if (auto body = read_body(reader, res, most, place.held)) route.handle(req, *body, res);
        });
  }

  auto elsewhere = [](const Request& req, Response& res) {
    for (const Route& route : routes) {
      if (req.path == route.path) {
        res.set_header("Allow", "POST");
        send_error(res, 405, "method-not-allowed", "This address answers POST requests only.");
        return;
      }
    }
    send_error(res, 404, "not-found", "There is nothing at this address.");
  };
  auto read_then_elsewhere = [this, elsewhere](const Request& req, Response& res,
                                               const ContentReader& reader) {
    Place place{large_bodies_free_};
    if (read_body(reader, res, options_.max_body, place.held)) elsewhere(req, res);
  };
  const std::string any = ".*";
  server_->Get(any, elsewhere);
  server_->Post(any, read_then_elsewhere);
  server_->Put(any, read_then_elsewhere);
  server_->Patch(any, read_then_elsewhere);
  server_->Delete(any, read_then_elsewhere);
  server_->Options(any, elsewhere);

  // A file answer goes out as headers then body; without this the second
  // write waits on the client's delayed acknowledgement, some 40 ms a file.
  server_->set_tcp_nodelay(true);

  // Bodies that give their length: over the limit, httplib reads and drops
  // them and read_body answers 413.
  server_->set_payload_max_length(options_.max_body);
  const auto [read_s, read_us] = seconds_and_micros(options_.read_timeout);
  server_->set_read_timeout(read_s, read_us);
  const auto [write_s, write_us] = seconds_and_micros(options_.write_timeout);
  server_->set_write_timeout(write_s, write_us);
  server_->set_keep_alive_timeout(
      std::min(std::chrono::duration_cast<std::chrono::seconds>(options_.read_timeout),
               kMaxKeepAlive)
          .count());
  // Said to the client in Keep-Alive; the connection loop keeps to it.
  server_->set_keep_alive_max_count(std::max<std::size_t>(options_.max_requests_per_connection, 1));

  // Answers the library makes itself (a malformed request, say) get the same shape.
  server_->set_error_handler(
      httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
        if (!res.body.empty() || res.content_length_ > 0)
          return httplib::Server::HandlerResponse::Unhandled;
        send_error(res, res.status, reason_for(res.status), error_for(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_->set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
    std::string what = "unknown exception";
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    log::error(kArea, req.method + " " + req.path + ": " + what);
    send_error(res, 500, "server-error", kServerError);
  });
  server_->set_pre_routing_handler([](const Request&, Response&) {
    request_started = Clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_->set_logger([](const Request& req, const Response& res) {
    long long ms = 0;
    if (request_started) {
      ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *request_started)
               .count();
      request_started.reset();
    }
    const std::size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
    log::info(kArea, req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                         std::to_string(bytes) + " B " + std::to_string(ms) + " ms");
  });
}

void HttpServer::handle_content(const Request&, const std::string& body, Response& res) {
  if (!json_body(body, res)) return;
  std::shared_ptr<const ContentAnswer> answer;
  {
    std::lock_guard lock(answer_mutex_);
    answer = answer_;
  }
  if (!*answer) {
    send_error(res, 503, "manifest", kManifestBroken);
    return;
  }
  res.status = 200;
  res.set_content(**answer, kJson);
}

void HttpServer::handle_file(const Request& req, const std::string& body, Response& res) {
  auto request = json_body(body, res);
  if (!request) return;
  auto path = request->find("path");
  if (path == request->end() || !path->is_string()) {
    send_error(res, 400, "bad-request", "The request needs a path, as text.");
    return;
  }
  // The key is only ever looked up, never joined onto a folder: the table
  // holds where each listed file really is.
  std::optional<LessonFile> file = content_.find(path->get_ref<const std::string&>());
  if (!file) {
    send_error(res, 404, "not-found", kFileNotFound);
    return;
  }
  // Whatever is at the scanned path now must be the file that was scanned: a
  // file swapped for a link since then could lead out of the lessons folder.
  auto open = std::make_shared<FileHandle>(open_scanned(*file));
  if (!*open) {
    log::warn("content",
              "listed file is gone or no longer the one scanned: " + file->path.string());
    send_error(res, 404, "not-found", kFileNotFound);
    return;
  }
  const std::uint64_t size = file->size;
  res.status = 200;
  if (req.has_header("Range")) {
    if (!byte_range(req.get_header_value("Range"), size)) {
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      send_error(res, 416, "range", "That part of the lesson file is not there.");
      return;
    }
    // httplib cuts the one range out of the whole file's provider and
    // writes Content-Range itself once the status says a part is answered.
    res.status = 206;
  }
  res.set_header("Accept-Ranges", "bytes");
  res.set_content_provider(static_cast<std::size_t>(size), "application/octet-stream",
                           [open](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                             const ssize_t n = ::pread(open->get(), buffer.data(), buffer.size(),
                                                       static_cast<off_t>(offset));
                             if (n <= 0)
                               return false;  // shrunk or unreadable: cut the answer short
                             return sink.write(buffer.data(), static_cast<std::size_t>(n));
                           });
}

Result<int> HttpServer::bind(const std::string& host, int port) {
  if (port == 0) {
    const int bound = server_->bind_to_any_port(host);
    if (bound < 0) return make_error("bind " + host + ": no free port");
    server_->widen_backlog();
    return bound;
  }
  if (!server_->bind_to_port(host, port)) {
    return make_error("bind " + host + ":" + std::to_string(port) +
                      ": address in use or not allowed");
  }
  server_->widen_backlog();
  return port;
}

bool HttpServer::run() {
  std::thread timer;
  if (options_.rescan_interval.count() > 0) timer = std::thread([this] { rescan_on_timer(); });
  const bool served = server_->listen_after_bind();
  if (timer.joinable()) {
    {
      std::lock_guard lock(timer_mutex_);
      timer_stop_ = true;
    }
    timer_wake_.notify_all();
    timer.join();
  }
  return served;
}

void HttpServer::stop() { server_->stop_serving(); }

void HttpServer::rescan_on_timer() {
  std::unique_lock lock(timer_mutex_);
  while (!timer_wake_.wait_for(lock, options_.rescan_interval, [this] { return timer_stop_; })) {
    lock.unlock();
    rescan();
    lock.lock();
  }
}

void HttpServer::rescan() {
  std::lock_guard rescanning(rescan_mutex_);
  publish(content_.content());
}

std::size_t HttpServer::rescan_all() {
  std::lock_guard rescanning(rescan_mutex_);
  const std::size_t files = content_.rescan_all();
  publish(content_.content());
  return files;
}

void HttpServer::publish(ContentAnswer answer) {
  auto next = std::make_shared<const ContentAnswer>(std::move(answer));
  std::lock_guard lock(answer_mutex_);
  // Said once when the manifest breaks or breaks differently, not on every walk.
  if (!*next && (!answer_ || *answer_ || answer_->error().message != next->error().message))
    log::error("content", "manifest: " + next->error().message);
  answer_ = std::move(next);
}

}  // namespace lumevo::service
