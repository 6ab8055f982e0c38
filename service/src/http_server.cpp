#include "http_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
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

// Each request is read, handled and written on one worker thread, so the
// start time can wait there for the logger.
thread_local std::optional<Clock::time_point> request_started;

void send_error(Response& res, int status, std::string_view reason, std::string_view error) {
  res.status = status;
  res.set_content(OrderedJson{{"reason", reason}, {"error", error}}.dump(), kJson);
}

// The body as a JSON object, or nothing after answering 400.
std::optional<Json> json_body(const Request& req, Response& res) {
  Json body = Json::parse(req.body, nullptr, /*allow_exceptions=*/false);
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
    case 400: return "bad-request";
    case 404: return "not-found";
    case 405: return "method-not-allowed";
    case 413: return "too-large";
    default: return "server-error";
  }
}

struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

HttpServer::HttpServer(ContentService& content) : content_(content) { register_routes(); }

void HttpServer::register_routes() {
  using Handler = void (HttpServer::*)(const Request&, Response&);
  struct Route {
    const char* path;
    Handler handler;
  };
  // Every route answers POST only.
  static const std::vector<Route> routes{
      {"/api/app/content", &HttpServer::handle_content},
      {"/api/app/file", &HttpServer::handle_file},
  };
  for (const Route& route : routes) {
    server_.Post(route.path, [this, handler = route.handler](const Request& req, Response& res) {
      (this->*handler)(req, res);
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
  const std::string any = ".*";
  server_.Get(any, elsewhere);
  server_.Post(any, elsewhere);
  server_.Put(any, elsewhere);
  server_.Patch(any, elsewhere);
  server_.Delete(any, elsewhere);
  server_.Options(any, elsewhere);

  // A file answer goes out as headers then body; without this the second
  // write waits on the client's delayed acknowledgement, some 40 ms a file.
  server_.set_tcp_nodelay(true);

  // Answers the library makes itself (a malformed request, say) get the same shape.
  server_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& res) {
    if (!res.body.empty() || res.content_length_ > 0) return httplib::Server::HandlerResponse::Unhandled;
    send_error(res, res.status, reason_for(res.status), kServerError);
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
      ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *request_started).count();
      request_started.reset();
    }
    const std::size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
    log::info(kArea, req.method + " " + req.path + " " + std::to_string(res.status) + " " +
                         std::to_string(bytes) + " B " + std::to_string(ms) + " ms");
  });
}

void HttpServer::handle_content(const Request& req, Response& res) {
  if (!json_body(req, res)) return;
  auto answer = content_.content();
  if (!answer) {
    log::error("content", "manifest: " + answer.error().message);
    send_error(res, 503, "manifest", kManifestBroken);
    return;
  }
  res.status = 200;
  res.set_content(std::move(*answer), kJson);
}

void HttpServer::handle_file(const Request& req, Response& res) {
  auto body = json_body(req, res);
  if (!body) return;
  auto path = body->find("path");
  if (path == body->end() || !path->is_string()) {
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
  auto open = std::make_shared<OpenFile>();
  open->fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (open->fd < 0 || ::fstat(open->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    log::warn("content", "listed file went away: " + file->path.string());
    send_error(res, 404, "not-found", kFileNotFound);
    return;
  }
  res.status = 200;
  res.set_content_provider(
      static_cast<std::size_t>(st.st_size), "application/octet-stream",
      [open](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
        const ssize_t n = ::pread(open->fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n <= 0) return false;  // shrunk or unreadable: cut the answer short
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
    return make_error("bind " + host + ":" + std::to_string(port) + ": address in use or not allowed");
  }
  return port;
}

bool HttpServer::run() { return server_.listen_after_bind(); }

void HttpServer::stop() { server_.stop(); }

}  // namespace lumevo::service
