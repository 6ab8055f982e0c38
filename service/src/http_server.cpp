#include "http_server.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "common/json.h"
#include "common/log.h"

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
constexpr const char* kServerError = "The server could not answer this request. Try again.";
constexpr const char* kTooLarge = "The request is too large for the server.";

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

// The body as a JSON object, or nothing after answering 400.
std::optional<Json> json_body(std::string_view text, Response& res) {
  Json body = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (body.is_discarded()) {
    send_error(res, 400, "bad-request", "The request is not JSON.");
    return std::nullopt;
  }
  if (!body.is_object()) {
    send_error(res, 400, "bad-request", "The request must be a JSON object.");
    return std::nullopt;
  }
  return body;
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
    default:
      return "server-error";
  }
}

const char* error_for(int status) {
  switch (status) {
    case 413:
      return kTooLarge;
    default:
      return kServerError;
  }
}

// The request's body, or nothing after answering. Whatever the transfer
// coding, no more than `limit` bytes are kept: a longer body is read to its
// end and dropped as it comes (so the client still reads its answer), then
// answered 413. httplib itself only bounds bodies that give their length.
std::optional<std::string> read_body(const httplib::ContentReader& reader, std::size_t limit,
                                     Response& res) {
  std::string body;
  bool too_large = false;
  const bool read = reader([&](const char* data, std::size_t length) {
    if (!too_large && length > limit - body.size()) {
      too_large = true;
      std::string().swap(body);
    }
    if (!too_large) body.append(data, length);
    return true;
  });
  if (too_large || res.status == 413) {
    send_error(res, 413, reason_for(413), kTooLarge);
    return std::nullopt;
  }
  if (!read) {
    send_error(res, 400, reason_for(400), "The request could not be read.");
    return std::nullopt;
  }
  return body;
}

// httplib takes timeouts as seconds and microseconds.
std::pair<time_t, time_t> seconds_and_micros(std::chrono::milliseconds timeout) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
  return {static_cast<time_t>(micros / 1'000'000), static_cast<time_t>(micros % 1'000'000)};
}

}  // namespace

HttpServer::HttpServer(ContentService& content, ServerOptions options)
    : content_(content), options_(options) {
  register_routes();
  rescan();
}

void HttpServer::register_routes() {
  using Handler = void (HttpServer::*)(const std::string& body, Response&);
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
  for (const Route& route : routes) {
    server_.Post(route.path, [this, handler = route.handler](const Request&, Response& res,
                                                             const ContentReader& reader) {
      if (auto body = read_body(reader, options_.max_body, res)) (this->*handler)(*body, res);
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
    if (read_body(reader, options_.max_body, res)) elsewhere(req, res);
  };
  const std::string any = ".*";
  server_.Get(any, elsewhere);
  server_.Post(any, read_then_elsewhere);
  server_.Put(any, read_then_elsewhere);
  server_.Patch(any, read_then_elsewhere);
  server_.Delete(any, read_then_elsewhere);
  server_.Options(any, elsewhere);

  // A file answer goes out as headers then body; without this the second
  // write waits on the client's delayed acknowledgement, some 40 ms a file.
  server_.set_tcp_nodelay(true);

  // Bodies that give their length: over the limit, httplib reads and drops
  // them and read_body answers 413.
  server_.set_payload_max_length(options_.max_body);
  const auto [read_s, read_us] = seconds_and_micros(options_.read_timeout);
  server_.set_read_timeout(read_s, read_us);
  const auto [write_s, write_us] = seconds_and_micros(options_.write_timeout);
  server_.set_write_timeout(write_s, write_us);
  server_.set_keep_alive_timeout(
      std::min(std::chrono::duration_cast<std::chrono::seconds>(options_.read_timeout),
               kMaxKeepAlive)
          .count());

  // Answers the library makes itself (a malformed request, say) get the same shape.
  server_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
    if (!res.body.empty() || res.content_length_ > 0)
      return httplib::Server::HandlerResponse::Unhandled;
    send_error(res, res.status, reason_for(res.status), error_for(res.status));
    return httplib::Server::HandlerResponse::Handled;
  }));
  server_.set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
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
  server_.set_pre_routing_handler([](const Request&, Response&) {
    request_started = Clock::now();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.set_logger([](const Request& req, const Response& res) {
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

void HttpServer::handle_content(const std::string& body, Response& res) {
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

void HttpServer::handle_file(const std::string& body, Response& res) {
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
  res.status = 200;
  res.set_content_provider(static_cast<std::size_t>(file->size), "application/octet-stream",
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
    const int bound = server_.bind_to_any_port(host);
    if (bound < 0) return make_error("bind " + host + ": no free port");
    return bound;
  }
  if (!server_.bind_to_port(host, port)) {
    return make_error("bind " + host + ":" + std::to_string(port) +
                      ": address in use or not allowed");
  }
  return port;
}

bool HttpServer::run() {
  std::thread timer;
  if (options_.rescan_interval.count() > 0) timer = std::thread([this] { rescan_on_timer(); });
  const bool served = server_.listen_after_bind();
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

void HttpServer::stop() { server_.stop(); }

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
