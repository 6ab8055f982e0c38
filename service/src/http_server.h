// lumevo-service's HTTP face: the routes, one handler each, one JSON error
// shape {reason, error}, one log line per request, and the lessons folder
// rescanned on a timer or when asked, never per request.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "content_service.h"

namespace lumevo::service {

// The largest request body read. The app's requests are small JSON; the chat
// will post pictures of a few megabytes through this server.
inline constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

// Bodies up to this size take no place of their own (see ServerOptions); the
// app's requests are a few hundred bytes.
inline constexpr std::size_t kSmallRequestBody = 64 * 1024;

struct ServerOptions {
  std::size_t max_body = kMaxRequestBody;
  // A client that sends nothing for this long, before or within a request,
  // is dropped; so is a kept connection idle between requests for this long
  // or 5 seconds, whichever is shorter.
  std::chrono::milliseconds read_timeout{10'000};
  // A client that takes none of an answer for this long is dropped.
  std::chrono::milliseconds write_timeout{10'000};
  // However steadily a client trickles, its request line and headers must
  // all have come within head_timeout, and its whole request within
  // request_timeout (a 16 MB body at 1 Mbit/s fits).
  std::chrono::milliseconds head_timeout{10'000};
  std::chrono::milliseconds request_timeout{180'000};
  // Connections served at once, one thread each; further accepted ones wait
  // their turn, up to max_waiting, and past that are answered 503 and closed.
  std::size_t max_connections = 256;
  std::size_t max_waiting = 1024;
  // Requests one kept connection may make before the server closes it.
  std::size_t max_requests_per_connection = 100;
  // Bodies past small_body each hold one of large_bodies places while they
  // are read and handled; a request finding none free is answered 503. With
  // the limits above, bodies and what is parsed from them stay under
  // max_connections x 2 x small_body + large_bodies x 2 x max_body (32 MB and
  // 128 MB), and request heads and trailers under some 100 MB: with its
  // threads the service stays under 300 MB whatever its clients send.
  std::size_t small_body = kSmallRequestBody;
  std::size_t large_bodies = 4;
  // How often the lessons folder is walked for edits; zero walks it only
  // when asked (rescan(), rescan_all()).
  std::chrono::milliseconds rescan_interval{60'000};
};

// Connections being served and accepted ones waiting for a thread.
struct ConnectionLoad {
  std::size_t serving = 0;
  std::size_t waiting = 0;
};

// A route of another service served beside the content ones (the chat and
// the developer's page). A POST's body has been read within the same limits
// as the content requests', and within `max_body` when that is set; a GET's
// is empty. `path` is a regular expression over the whole path; its groups
// are in the request's matches.
struct ExtraRoute {
  enum class Method { Get, Post };
  Method method = Method::Post;
  std::string path;
  std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)> handle;
  std::size_t max_body = 0;  // 0: the server's
};

// A request body as a JSON object, or a sentence saying why it is not one.
// Every route reads its JSON through this: a body is checked for its shape
// (how deep it nests, how many values it holds) before it is parsed, since a
// few megabytes of brackets or commas take a hundred times their size once
// parsed.
Result<Json> request_object(std::string_view body);

class BoundedServer;

class HttpServer {
 public:
  // Scans the lessons once, so the first answer is ready.
  explicit HttpServer(ContentService& content, ServerOptions options = {},
                      std::vector<ExtraRoute> extra_routes = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; port 0 takes a free port. Answers the bound port.
  Result<int> bind(const std::string& host, int port);
  // Serves, and rescans on the timer, until stop(); false when serving failed.
  bool run();
  // Safe from any thread once run() has started (see running()).
  void stop();
  bool running() const;
  ConnectionLoad load() const;

  // What the server writes back to `bytes` sent on one connection that then
  // ends, served without a socket under the same limits (fuzzing, tests).
  std::string answer_bytes(std::string_view bytes);

  // Walks the folder for edits (cheap when nothing changed) and answers
  // content requests from that walk on. Safe from any thread.
  void rescan();
  // Hashes every file again, then answers from that; the file count.
  std::size_t rescan_all();

 private:
  // The content answer of the latest walk: the JSON text, or why there is none.
  using ContentAnswer = Result<std::string>;

  void register_routes();
  // The request's body, or nothing after answering.
  std::optional<std::string> read_body(const httplib::ContentReader& reader, httplib::Response& res,
                                       std::size_t max_body, bool& holds_place);
  void handle_content(const httplib::Request& req, const std::string& body,
                      httplib::Response& res);
  // Answers a Range of the file ("bytes=N-" or "bytes=N-M") with 206, so a
  // download cut half-way continues where it stopped.
  void handle_file(const httplib::Request& req, const std::string& body, httplib::Response& res);
  void rescan_on_timer();
  void publish(ContentAnswer answer);  // caller holds rescan_mutex_

  ContentService& content_;
  const ServerOptions options_;
  const std::vector<ExtraRoute> extra_routes_;
  std::unique_ptr<BoundedServer> server_;
  std::atomic<std::size_t> large_bodies_free_;

  std::mutex
      rescan_mutex_;  // one rescan at a time, so a later walk is never replaced by an earlier one
  mutable std::mutex answer_mutex_;  // held only to swap or copy the pointer
  std::shared_ptr<const ContentAnswer> answer_;

  std::mutex timer_mutex_;
  std::condition_variable timer_wake_;
  bool timer_stop_ = false;
};

}  // namespace lumevo::service
