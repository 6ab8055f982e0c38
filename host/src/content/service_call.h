// The shared service call: a POST of JSON to "<base>/api/app/<name>" on the
// developer's service, primary base first, then the fallback. Used by the
// lesson download and the chat.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace lumevo {

inline constexpr std::string_view kNotUnderstood =
    "The Lumevo server sent an answer the app did not understand.";

// The most a JSON answer may hold: a list of tens of thousands of lessons
// fits many times over, and a broken or hostile server cannot fill the memory.
inline constexpr std::uint64_t kMaxAnswerBytes = 8u << 20;

struct ServiceAnswer {
  bool offline = false;     // no base answered
  bool cancelled = false;   // stop was asked for before an answer came
  long status = 0;          // the HTTP status of the answer
  Json value;               // the body as JSON, or the "did not understand" object
  bool understood = false;  // the body was JSON (and within kMaxAnswerBytes)
  std::string base;         // the base that answered
};

struct FileAnswer {
  bool offline = false;
  bool cancelled = false;
  bool too_large = false;    // the body went past the size it was allowed
  bool sink_failed = false;  // the file's sink refused its bytes (a full disk)
  long status = 0;
  std::string bytes;  // file() only; fetch_files() hands them to the sink
};

// Where a fetched file's bytes go as they arrive.
class FileSink {
 public:
  virtual ~FileSink() = default;
  // Forgets what came so far: the file is asked of the next base from its start.
  virtual bool restart() = 0;
  virtual bool write(std::string_view bytes) = 0;
  // How many of the file's first bytes the sink holds already: the request
  // asks only for the rest (HTTP Range). A server that sends the whole file
  // instead gets restart() first.
  virtual std::uint64_t resume_from() { return 0; }
};

struct FileFetch {
  std::string path;
  std::uint64_t max_bytes = 0;  // more is cut off at once and answered too_large
  FileSink* sink = nullptr;
  std::string digest;  // names the file in a published folder
};

// How many files are fetched at once: enough to keep the service and the
// disk busy while one answer is read, few enough not to crowd a school's link.
inline constexpr std::size_t kFilesAtOnce = 4;

// A base that is the address of a published folder's lessons.json (made by
// `lumevo-service publish`): its list is fetched with GET, its files from
// files/<sha256> beside it; any other base is lumevo-service itself.
bool is_published_list(std::string_view base);

// Whether a base may be used at all: https, or plain http to this computer
// only (development and tests), never plain http across a network.
bool base_allowed(std::string_view base);
// Plain http to this computer: development, tests and the demo.
bool is_loopback_base(std::string_view base);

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
  // A stop request ends the transfer within about a second, and the answer is
  // then `cancelled` rather than offline: no other base is tried.
  ServiceAnswer call(std::string_view name, Json body, std::stop_token stop = {}) const;
  // "file" with the path: the file's bytes, with a longer time limit. A body
  // longer than `max_bytes` is cut off at once and answered `too_large`.
  FileAnswer file(std::string_view path, std::uint64_t max_bytes, std::stop_token stop = {}) const;

  // "file" for each of `files`, up to kFilesAtOnce at a time on their own
  // connections, each trying the bases in order as file() does. Requests go
  // out in list order, each once the one before has begun to answer. `done`
  // is called on this thread as each file ends, in the order they end;
  // answering false ends the other transfers and the call. A stop request
  // ends every transfer, and the files not yet done are not reported.
  using FileDone = std::function<bool(std::size_t index, const FileAnswer& answer)>;
  void fetch_files(std::span<const FileFetch> files, const FileDone& done,
                   std::stop_token stop = {}) const;

  const std::vector<std::string>& bases() const { return bases_; }

 private:
  struct Raw {
    bool answered = false;
    bool cancelled = false;
    bool too_large = false;
    long status = 0;
    std::string body;
    std::string base;
  };
  static Raw cancelled_raw();
  Raw post(std::string_view name, Json body, long timeout_seconds, std::uint64_t max_bytes,
           const std::stop_token& stop) const;
  void* take_handle() const;
  void give_back(void* handle) const;

  std::vector<std::string> bases_;
  // Idle connections kept for the next request, so a run of many files does
  // not open a connection for each.
  mutable std::mutex idle_mutex_;
  mutable std::vector<void*> idle_;
};

}  // namespace lumevo
