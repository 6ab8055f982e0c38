// Answering the requests the browser pauses: those of the app origin come to
// the host's request handler on the workers, every other one is refused.
// Runs on the DevTools reader thread and the workers, never on the event loop,
// so serving a page never waits for a window operation.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "common/thread_pool.h"
#include "webview/devtools_connection.h"
#include "webview/webview.h"

namespace lumevo::webview {

// One protocol message must stay well under 100 MB or the pipe closes for
// good; base64 adds a third.
inline constexpr std::size_t kLargestBody = 64u * 1024 * 1024;

// The request a Fetch.requestPaused event asks the host to answer, or none
// when it must be refused: another origin (a look-alike host included), or a
// method other than GET and HEAD.
std::optional<Request> app_request(const Json& paused, const std::string& app_origin);

// The handler's answer, never an exception and never too large for one message.
Response answer(const RequestHandler& handler, const Request& request);

// The Fetch.fulfillRequest parameters for an answer; a HEAD gets no body.
Json fulfil_params(const std::string& request_id, const std::string& method,
                   const Response& response);

class AppRequests {
 public:
  AppRequests(std::string app_origin, RequestHandler handler,
              std::shared_ptr<Connection> connection, ThreadPool& workers)
      : app_origin_(std::move(app_origin)),
        handler_(std::move(handler)),
        connection_(std::move(connection)),
        workers_(workers) {}

  // A Fetch.requestPaused event, on the reader thread. Held until open().
  void on_paused(const Json& params);
  // From here on requests are answered, those held first. Any thread.
  void open();

 private:
  void dispatch(const Json& params);
  void serve(const Json& params, const Request& request);

  std::string app_origin_;
  RequestHandler handler_;
  std::shared_ptr<Connection> connection_;
  ThreadPool& workers_;
  std::mutex gate_mutex_;
  bool open_ = false;
  std::vector<Json> held_;
};

}  // namespace lumevo::webview
