// lumevo-service's HTTP face: the routes, one handler each, one JSON error
// shape {reason, error}, one log line per request, and the lessons folder
// rescanned on a timer or when asked, never per request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "common/result.h"
#include "content_service.h"

namespace lumevo::service {

// The largest request body read. The app's requests are small JSON; the chat
// will post pictures of a few megabytes through this server.
inline constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;

struct ServerOptions {
  std::size_t max_body = kMaxRequestBody;
  // A client that sends nothing for this long, before or within a request,
  // is dropped. The wait between requests on a kept connection counts in
  // whole seconds (at most 5), so under a second it is almost none.
  std::chrono::milliseconds read_timeout{10'000};
  // A client that takes none of an answer for this long is dropped.
  std::chrono::milliseconds write_timeout{10'000};
  // How often the lessons folder is walked for edits; zero walks it only
  // when asked (rescan(), rescan_all()).
  std::chrono::milliseconds rescan_interval{60'000};
};

class HttpServer {
 public:
  // Scans the lessons once, so the first answer is ready.
  explicit HttpServer(ContentService& content, ServerOptions options = {});
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; port 0 takes a free port. Answers the bound port.
  Result<int> bind(const std::string& host, int port);
  // Serves, and rescans on the timer, until stop(); false when serving failed.
  bool run();
  // Safe from any thread once run() has started (see running()).
  void stop();
  bool running() const { return server_.is_running(); }

  // Walks the folder for edits (cheap when nothing changed) and answers
  // content requests from that walk on. Safe from any thread.
  void rescan();
  // Hashes every file again, then answers from that; the file count.
  std::size_t rescan_all();

 private:
  // The content answer of the latest walk: the JSON text, or why there is none.
  using ContentAnswer = Result<std::string>;

  void register_routes();
  void handle_content(const std::string& body, httplib::Response& res);
  void handle_file(const std::string& body, httplib::Response& res);
  void rescan_on_timer();
  void publish(ContentAnswer answer);  // caller holds rescan_mutex_

  ContentService& content_;
  const ServerOptions options_;
  httplib::Server server_;

  std::mutex
      rescan_mutex_;  // one rescan at a time, so a later walk is never replaced by an earlier one
  mutable std::mutex answer_mutex_;  // held only to swap or copy the pointer
  std::shared_ptr<const ContentAnswer> answer_;

  std::mutex timer_mutex_;
  std::condition_variable timer_wake_;
  bool timer_stop_ = false;
};

}  // namespace lumevo::service
