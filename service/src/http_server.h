// lumevo-service's HTTP face: the routes, one handler each, one JSON error
// shape {reason, error}, and one log line per request.
#pragma once

#include <httplib.h>

#include <string>

#include "common/result.h"
#include "content_service.h"

namespace lumevo::service {

class HttpServer {
 public:
  explicit HttpServer(ContentService& content);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; port 0 takes a free port. Answers the bound port.
  Result<int> bind(const std::string& host, int port);
  // Serves until stop(); false when serving failed.
  bool run();
  // Safe from any thread once run() has started (see running()).
  void stop();
  bool running() const { return server_.is_running(); }

 private:
  void register_routes();
  void handle_content(const httplib::Request& req, httplib::Response& res);
  void handle_file(const httplib::Request& req, httplib::Response& res);

  ContentService& content_;
  httplib::Server server_;
};

}  // namespace lumevo::service
