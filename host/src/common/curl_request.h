// The one set-up of a libcurl transfer that every request of Lumevo's shares
// (the lesson service, the update feed, the release download): the address's
// own protocol only, certificates checked, no signals, the time limits, the
// user agent, no proxy for this computer, and the stop that ends it. A stop is
// watched from libcurl's progress callback, which libcurl calls at least once
// a second however slowly a server sends, connecting included; so closing
// Lumevo ends any transfer within about a second.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <stop_token>
#include <string>

namespace lumevo::http {

struct Limits {
  std::chrono::seconds total{0};    // the whole transfer; 0 sets none
  std::chrono::seconds connect{0};  // 0 keeps libcurl's own
  std::chrono::seconds stall{0};    // slower than 1 KB/s this long ends it; 0 does not watch
};

enum class Redirects { None, HttpsOnly };

// What the progress callback watches; `cancelled` tells afterwards whether
// the stop ended the transfer (its CURLcode is then CURLE_ABORTED_BY_CALLBACK).
struct StopWatch {
  std::stop_token stop;
  bool cancelled = false;
};

struct Request {
  std::string url;  // https, or plain http to this computer (the caller checked which)
  std::string user_agent;
  curl_slist* headers = nullptr;
  Limits limits;
  Redirects redirects = Redirects::None;
};

// libcurl's global set-up, once per process.
void init_once();

// Sets every shared option on `curl` (after curl_easy_reset or init); the
// caller adds its body, its write callback and its data. libcurl copies the
// texts; `request.headers` and `watch` must outlive the transfer.
void set_up(CURL* curl, const Request& request, StopWatch& watch);

}  // namespace lumevo::http
