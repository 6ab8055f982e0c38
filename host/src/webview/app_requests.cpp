/*
 * Settles the requests the browser pauses, by an answer or a refusal. Events wait in a list until
 * the gate opens; after that each is tested for origin and method, and refused at once or given to
 * a worker, which runs the handler and sends the result back over the connection. One mutex guards
 * the gate flag and the list, and is let go before an event is dispatched.
 */
#include "webview/app_requests.h"

#include <strings.h>

#include "core/base64.h"
#include "core/log.h"

namespace lumevo::webview {
namespace {

constexpr const char* kArea = "webview";

// A bare prefix is not enough: with an origin ending in `app`, a URL whose host is `apple` starts
// the same, but goes on with `l` and is turned down.
bool same_origin_prefix(const std::string& url, const std::string& origin) {
  if (!url.starts_with(origin)) return false;
  if (url.size() == origin.size()) return true;
  char next = url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

// Needs a URL that passed same_origin_prefix. After the origin, `/a/b?x=1` gives `/a/b`, and
// `?x=1` leaves nothing, which becomes `/`.
std::string path_of(const std::string& url, const std::string& origin) {
  std::string path = url.substr(origin.size());
  if (auto end = path.find_first_of("?#"); end != std::string::npos) path.resize(end);
  return path.empty() ? "/" : path;
}

void log_failure(const char* what, const Result<Json>& r) {
  if (!r) log::warn(kArea, std::string(what) + ": " + r.error().message);
}

}  // namespace

std::optional<Request> app_request(const Json& paused, const std::string& app_origin) {
  const Json request = paused.value("request", Json::object());
  const std::string method = request.value("method", std::string());
  Request r;
  r.url = request.value("url", std::string());
  if (!same_origin_prefix(r.url, app_origin) || (method != "GET" && method != "HEAD"))
    return std::nullopt;
  r.path = path_of(r.url, app_origin);
  if (auto h = request.find("headers"); h != request.end() && h->is_object())
    for (const auto& [name, value] : h->items())
      if (value.is_string()) r.headers.emplace_back(name, value.get<std::string>());
  return r;
}

Response answer(const RequestHandler& handler, const Request& request) {
  Response response;
  try {
    if (handler)
      response = handler(request);
    else
      response = Response{404, "text/plain; charset=utf-8", {}, "Not found"};
  } catch (const std::exception& e) {
    log::error(kArea, "answer " + request.path + ": " + e.what());
    response = Response{500, "text/plain; charset=utf-8", {}, "The host could not answer."};
  }
  // Checked after the handler, on the unencoded size: 64 MiB, or 67,108,864 bytes, becomes about
  // 89.5 million in base64, below the limit for one message.
  if (response.body.size() > kLargestBody) {
    log::error(kArea, "answer " + request.path + ": " + std::to_string(response.body.size()) +
                          " bytes is too large for one answer; ask for ranges instead");
    response = Response{500, "text/plain; charset=utf-8", {}, "The answer is too large."};
  }
  return response;
}

Json fulfil_params(const std::string& request_id, const std::string& method,
                   const Response& response) {
  Json headers = Json::array();
  bool cache_set = false;
  if (!response.content_type.empty())
    headers.push_back({{"name", "Content-Type"}, {"value", response.content_type}});
  for (const auto& [name, value] : response.headers) {
    // Header names ignore case; the length test keeps a longer name with this beginning from
    // matching.
    if (name.size() == 13 && strncasecmp(name.c_str(), "Cache-Control", 13) == 0) cache_set = true;
    headers.push_back({{"name", name}, {"value", value}});
  }
  // A cached answer would skip the host and serve a lesson file that changed.
  if (!cache_set) headers.push_back({{"name", "Cache-Control"}, {"value", "no-cache"}});
  Json fulfil = {
      {"requestId", request_id}, {"responseCode", response.status}, {"responseHeaders", headers}};
  if (method != "HEAD") fulfil["body"] = base64_encode(response.body);
  return fulfil;
}

void AppRequests::on_paused(const Json& params) {
  {
    std::lock_guard lock(gate_mutex_);
    if (!open_) {
      held_.push_back(params);
      return;
    }
  }
  dispatch(params);
}

void AppRequests::open() {
  std::vector<Json> held;
  {
    std::lock_guard lock(gate_mutex_);
    // Flag and list change under one lock, so an event is either in `held` or sees the gate open,
    // and none is left behind.
    open_ = true;
    held.swap(held_);
  }
  for (const auto& params : held) dispatch(params);
}

void AppRequests::dispatch(const Json& params) {
  if (auto request = app_request(params, app_origin_)) {
    // The job gets its own copies, as the caller's event may be gone by then; it holds `this`
    // bare, so this object must outlive it.
    workers_.submit([this, params, r = std::move(*request)] { serve(params, r); });
    return;
  }
  // Nothing leaves the computer: not other hosts, not loopback addresses.
  const Json request = params.value("request", Json::object());
  log::debug(kArea, "blocked " + request.value("method", std::string()) + " " +
                        request.value("url", std::string()));
  // A paused request hangs in the browser until it is settled, so a refusal has to be sent too.
  connection_->send(
      "Fetch.failRequest",
      {{"requestId", params.value("requestId", std::string())}, {"errorReason", "BlockedByClient"}},
      {}, [](Result<Json> r) { log_failure("Fetch.failRequest", r); });
}

void AppRequests::serve(const Json& params, const Request& request) {
  const std::string method = params.value("request", Json::object()).value("method", std::string());
  Json fulfil =
      fulfil_params(params.value("requestId", std::string()), method, answer(handler_, request));
  connection_->send("Fetch.fulfillRequest", fulfil, {},
                    [](Result<Json> r) { log_failure("Fetch.fulfillRequest", r); });
}

}  // namespace lumevo::webview
