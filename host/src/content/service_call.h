// The shared service call: a POST of JSON to "<base>/api/app/<name>" on the
// developer's service, primary base first, then the fallback. Used by the
// lesson download and the chat.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace lumevo {

inline constexpr std::string_view kNotUnderstood =
    "The Lumevo server sent an answer the app did not understand.";

struct ServiceAnswer {
  bool offline = false;     // no base answered
  long status = 0;          // the HTTP status of the answer
  Json value;               // the body as JSON, or the "did not understand" object
  bool understood = false;  // the body was JSON
};

struct FileAnswer {
  bool offline = false;
  long status = 0;
  std::string bytes;
};

// Whether a base may be used at all: https, or plain http to this computer
// only (development and tests), never plain http across a network.
bool base_allowed(std::string_view base);

class ServiceClient {
 public:
  // Bases that are not allowed are dropped here (and logged once), so they
  // count as unreachable.
  explicit ServiceClient(std::vector<std::string> bases);
  ServiceClient();  // the configured bases
  ~ServiceClient();
  ServiceClient(const ServiceClient&) = delete;
  ServiceClient& operator=(const ServiceClient&) = delete;

  // `body` must be an object (null counts as empty); version and os are added.
  ServiceAnswer call(std::string_view name, Json body) const;
  // "file" with the path: the file's bytes, with a longer time limit.
  FileAnswer file(std::string_view path) const;

  const std::vector<std::string>& bases() const { return bases_; }

 private:
  struct Raw {
    bool answered = false;
    long status = 0;
    std::string body;
  };
  Raw post(std::string_view name, Json body, long timeout_seconds) const;
  void* take_handle() const;
  void give_back(void* handle) const;

  std::vector<std::string> bases_;
  // Idle connections kept for the next request, so a run of many files does
  // not open a connection for each.
  mutable std::mutex idle_mutex_;
  mutable std::vector<void*> idle_;
};

}  // namespace lumevo
