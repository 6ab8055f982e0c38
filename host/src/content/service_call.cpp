/*
 * Sends JSON requests and file downloads to an ordered list of service bases, going on to the next
 * one when a connection fails. post() makes one blocking request on a pooled handle and call()
 * parses its body, while fetch_files() runs several transfers on one multi handle, each in its own
 * slot. Both hand libcurl a Transfer, through which collect() limits the size, steers the bytes
 * and leaves flags that say why a transfer was cut. A transfer that ends with CURLE_OK counts as
 * an answer whatever its status, so an error page does not lead to the next base.
 */
#include "content/service_call.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "common/config.h"
#include "common/curl_request.h"
#include "core/log.h"
#include "platform/os_name.h"

namespace lumevo {
namespace {

constexpr long kCallSeconds = 20;
constexpr long kFileSeconds = 90;

std::string lower(std::string_view s) {
  std::string out(s);
  // Taken as unsigned char because std::tolower is undefined for a negative char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool ipv4_loopback(std::string_view host) {
  int parts = 0;
  std::size_t i = 0;
  // `<=` gives a trailing dot one more round, where the empty part refuses "127.0.0.1.".
  while (i <= host.size()) {
    std::size_t end = host.find('.', i);
    if (end == std::string_view::npos) end = host.size();
    auto part = host.substr(i, end - i);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return false;
    }
    // At most three digits get here, so std::stoi can neither throw nor overflow.
    int value = std::stoi(std::string(part));
    if (value > 255 || (parts == 0 && value != 127)) return false;
    ++parts;
    i = end + 1;
  }
  return parts == 4;
}

// The host of "http://host[:port][/...]", lower-cased, brackets removed.
std::string http_host(std::string_view base) {
  // The prefix is cut by length alone, so the caller must have checked the scheme first.
  auto rest = base.substr(std::string_view("http://").size());
  // The path goes before the '@' is looked for, so one in the path is not mistaken for the end of
  // a user name. In "localhost@other:80" the host is "other", not "localhost".
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (starts_with(rest, "[")) {
    auto close = rest.find(']');
    // "[::1]:8080" gives "::1"; an unclosed bracket gives an empty host, which no loopback test
    // accepts.
    return close == std::string_view::npos ? std::string() : lower(rest.substr(1, close - 1));
  }
  return lower(rest.substr(0, rest.find(':')));
}

void log_refused_once(const std::string& base) {
  static std::mutex mutex;
  // Shared by every client in the process, hence the mutex; a base is logged only when its insert
  // is new.
  static std::set<std::string> told;
  std::lock_guard lock(mutex);
  if (told.insert(base).second) {
    log::warn("service", "refusing base " + base + ": only https, or http to this computer");
  }
}

// No header can produce this value: read_header() takes at most 19 digits, which stay below
// UINT64_MAX.
constexpr std::uint64_t kNoRange = UINT64_MAX;

// What one transfer writes into and watches.
struct Transfer {
  std::string* body = nullptr;  // the answer's body, of any status
  FileSink* sink = nullptr;     // or a file's bytes, of a 2xx answer only
  CURL* curl = nullptr;
  std::uint64_t max_bytes = 0;
  http::StopWatch watch;
  std::uint64_t received = 0;
  bool too_large = false;
  bool sink_failed = false;
  std::uint64_t offset = 0;  // bytes the sink held when asked for the rest
  std::uint64_t range_start = kNoRange;  // from a Content-Range header
  bool body_begun = false;
  bool bad_range = false;  // a part that does not start where the sink stopped
};

bool success(long status) { return status >= 200 && status <= 299; }

// libcurl's write callback. Returning n accepts the bytes; CURL_WRITEFUNC_ERROR ends the transfer
// with the same code whatever the cause, so a flag is set first for outcome() and post() to tell
// the causes apart.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->sink != nullptr) {
    // An error page is never a lesson: only its status is used, so its
    // length cannot pass for a body longer than listed.
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    // Reports the bytes as taken without storing them, so the transfer runs to its end and the
    // status reaches the caller.
    if (!success(status)) return n;
    // Decided once, at the first body bytes, when the status and headers are known. A 206 must
    // continue exactly where the sink stopped; any other 2xx sends the file from its first byte,
    // so a sink that already holds some is emptied first.
    if (!t->body_begun) {
      t->body_begun = true;
      if (status == 206) {
        // Only the rest that was asked for continues what the sink holds.
        if (t->offset == 0 || t->range_start != t->offset) {
          t->bad_range = true;
          return CURL_WRITEFUNC_ERROR;
        }
        // The limit is for the whole file: with 1000 bytes listed and 400 held, the rest may add
        // 600 and no more.
        t->received = t->offset;
      } else if (t->offset > 0 && !t->sink->restart()) {
        t->sink_failed = true;
        return CURL_WRITEFUNC_ERROR;
      }
    }
  }
  // Tested before writing, so the chunk that would cross the limit is dropped whole and the body
  // or sink never holds more than max_bytes.
  if (t->received + n > t->max_bytes) {
    t->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t->received += n;
  if (t->sink == nullptr) {
    t->body->append(data, n);
  } else if (!t->sink->write(std::string_view(data, n))) {
    t->sink_failed = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// Reads "Content-Range: bytes <start>-<end>/<length>" for collect().
std::size_t read_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  std::string_view line(data, n);
  constexpr std::string_view kName = "content-range:";
  // Header names may come in any case, so the name is compared in lower case.
  if (line.size() > kName.size() && lower(line.substr(0, kName.size())) == kName) {
    auto value = line.substr(kName.size());
    const auto bytes = value.find("bytes ");
    if (bytes != std::string_view::npos) {
      value = value.substr(bytes + 6);
      std::uint64_t start = 0;
      std::size_t digits = 0;
      // "bytes 400-999/1000" gives 400. The 19-digit limit keeps the sum from overflowing; a
      // longer number fails the '-' test below and leaves range_start unset.
      while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9' && digits < 19)
        start = start * 10 + static_cast<std::uint64_t>(value[digits++] - '0');
      if (digits > 0 && digits < value.size() && value[digits] == '-') t->range_start = start;
    }
  }
  return n;
}

// A file asked for from where the sink stopped, with GET or POST as the base needs.
void ask_for_rest(CURL* curl, Transfer& transfer, std::string& range) {
  transfer.offset = transfer.sink->resume_from();
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // With nothing held, no range is asked for, and collect() refuses a 206 that comes all the same.
  if (transfer.offset == 0) return;
  // 400 held bytes ask for "400-", meaning from byte 400 to the end.
  range = std::to_string(transfer.offset) + "-";
  curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
}

// The options every request to a base shares.
void set_post(CURL* curl, const std::string& url, const std::string& payload,
              curl_slist* headers, const std::string& agent, long timeout_seconds,
              Transfer& transfer) {
  http::Request request{url, agent, headers, http::Limits{std::chrono::seconds(timeout_seconds)}};
  http::set_up(curl, request, transfer.watch);
  // libcurl keeps this pointer and does not copy the text, so the payload, like the Transfer
  // below, must stay in place until the transfer ends.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

std::string request_body(Json body) {
  // Setting a key on an array or a text would throw, so such a body is replaced by an empty
  // object.
  if (!body.is_object()) body = Json::object();
  body["version"] = config::kVersion;
  body["os"] = os_name();
  // Invalid UTF-8 in a text is replaced instead of making dump() throw.
  return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string user_agent() { return std::string("Lumevo/") + config::kVersion; }

// A file's bytes kept in memory, for file().
class StringSink : public FileSink {
 public:
  explicit StringSink(std::string& bytes) : bytes_(bytes) {}
  bool restart() override {
    // Drops what a failed base sent, so the next base's bytes do not follow it.
    bytes_.clear();
    return true;
  }
  bool write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }

 private:
  std::string& bytes_;
};

}  // namespace

bool is_published_list(std::string_view base) {
  constexpr std::string_view kList = "/lessons.json";
  // Matched by the ending alone, which works because the constructor has already cut trailing
  // slashes; the bare suffix with nothing before it does not count.
  return base.size() > kList.size() && base.substr(base.size() - kList.size()) == kList;
}

bool is_loopback_base(std::string_view base) {
  // substr() stops at the end of a shorter base, and the scheme test makes the cut in http_host()
  // valid.
  auto scheme = lower(base.substr(0, 7));
  if (scheme != "http://") return false;
  auto host = http_host(base);
  return host == "localhost" || host == "::1" || ipv4_loopback(host);
}

bool base_allowed(std::string_view base) {
  auto scheme = lower(base.substr(0, 8));
  if (scheme == "https://") return base.size() > 8;
  return is_loopback_base(base);
}

ServiceClient::ServiceClient() : ServiceClient(config::service_bases()) {}

ServiceClient::ServiceClient(std::vector<std::string> bases) {
  http::init_once();
  // Slashes go first, so that adding "/api/app/..." does not double them. Refused bases are
  // dropped; if none is left, post() reports no answer and fetch_files() reports each file as
  // offline.
  for (auto& base : bases) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base_allowed(base)) {
      bases_.push_back(std::move(base));
    } else {
      log_refused_once(base);
    }
  }
}

ServiceClient::~ServiceClient() {
  // Only pooled handles are freed here. One taken by a running post() belongs to that call, so the
  // client must outlive its calls.
  for (void* handle : idle_) curl_easy_cleanup(static_cast<CURL*>(handle));
}

// Prefers a pooled handle, since it keeps its open connections and can spare a new handshake. The
// result can be null when libcurl cannot make one.
void* ServiceClient::take_handle() const {
  {
    std::lock_guard lock(idle_mutex_);
    if (!idle_.empty()) {
      void* handle = idle_.back();
      idle_.pop_back();
      return handle;
    }
  }
  return curl_easy_init();
}

void ServiceClient::give_back(void* handle) const {
  std::lock_guard lock(idle_mutex_);
  idle_.push_back(handle);
}

// Asks the bases in order and returns the first completed transfer, whatever its status. A stop or
// an overlong body ends the search; other failures are logged and the next base is tried.
ServiceClient::Raw ServiceClient::post(std::string_view name, Json body, long timeout_seconds,
                                       std::uint64_t max_bytes, const std::stop_token& stop) const {
  const std::string payload = request_body(std::move(body));
  const std::string agent = user_agent();

  for (const auto& base : bases_) {
    if (stop.stop_requested()) return cancelled_raw();
    // A published folder holds the lesson list and files, nothing else:
    // for the chat it is as good as unreachable.
    const bool published = is_published_list(base);
    if (published && name != "content") continue;
    CURL* curl = static_cast<CURL*>(take_handle());
    if (curl == nullptr) return {};
    // Clears the options of the handle's last request but keeps its live connections.
    curl_easy_reset(curl);
    const std::string url = published ? base : base + "/api/app/" + std::string(name);
    Raw raw;
    Transfer transfer{&raw.body, nullptr, curl, max_bytes, http::StopWatch{stop}};
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    set_post(curl, url, payload, headers, agent, timeout_seconds, transfer);
    // Has to follow set_post(): setting POSTFIELDS makes the request a POST, and this turns it
    // back into a GET.
    if (published) curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);

    CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code == CURLE_OK) {
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &raw.status);
      raw.answered = true;
      raw.base = base;
      give_back(curl);
      return raw;
    }
    // A handle whose transfer failed is closed together with its connections; only one that
    // completed goes back to the pool.
    curl_easy_cleanup(curl);
    // Neither is the base's fault, so no other base is asked.
    if (transfer.watch.cancelled) return cancelled_raw();
    if (transfer.too_large) {
      Raw cut;
      cut.too_large = true;
      return cut;
    }
    log::warn("service", base + " /api/app/" + std::string(name) + ": " + curl_easy_strerror(code));
  }
  // Reached when each base failed or was skipped, or there are none: `answered` stays false and
  // call() reports offline.
  return {};
}

ServiceClient::Raw ServiceClient::cancelled_raw() {
  Raw raw;
  raw.cancelled = true;
  return raw;
}

ServiceAnswer ServiceClient::call(std::string_view name, Json body, std::stop_token stop) const {
  Raw raw = post(name, std::move(body), kCallSeconds, kMaxAnswerBytes, stop);
  ServiceAnswer answer;
  if (raw.cancelled) {
    answer.cancelled = true;
    return answer;
  }
  // A service did reply here, so the result looks like an answer that could not be read, not like
  // an offline one.
  if (raw.too_large) {
    answer.status = 200;
    answer.value = Json{{"error", kNotUnderstood}};
    return answer;
  }
  if (!raw.answered) {
    answer.offline = true;
    return answer;
  }
  answer.status = raw.status;
  // Passed along because check_file_list() takes an unsigned list only from a loopback base.
  answer.base = raw.base;
  // Without exceptions, text that is not JSON gives a discarded value, which is tested next.
  answer.value = Json::parse(raw.body, nullptr, /*allow_exceptions=*/false);
  answer.understood = !answer.value.is_discarded();
  if (!answer.understood) answer.value = Json{{"error", kNotUnderstood}};
  return answer;
}

FileAnswer ServiceClient::file(std::string_view path, std::uint64_t max_bytes,
                               std::stop_token stop) const {
  std::string bytes;
  StringSink sink(bytes);
  const FileFetch one{std::string(path), max_bytes, &sink, {}};
  FileAnswer answer;
  answer.cancelled = true;  // unless the file ends
  fetch_files(
      std::span(&one, 1),
      [&](std::size_t, const FileAnswer& ended) {
        answer = ended;
        return true;
      },
      std::move(stop));
  // After a cut transfer this can be just the part that came, so callers must look at the status
  // and flags before the bytes.
  answer.bytes = std::move(bytes);
  return answer;
}

namespace {

// One file's transfer on one of the connections of fetch_files().
struct FileSlot {
  CURL* curl = nullptr;
  bool busy = false;
  std::size_t file = 0;
  std::size_t base = 0;
  std::string url;
  std::string payload;
  std::string range;
  Transfer transfer;
};

// Answers whether an ended transfer is worth asking the next base for.
FileAnswer outcome(const FileSlot& slot, CURLcode code) {
  FileAnswer answer;
  // The flags are read before anything is called offline, because offline is the one outcome that
  // fetch_files() takes to the next base.
  if (code == CURLE_OK) {
    curl_easy_getinfo(slot.curl, CURLINFO_RESPONSE_CODE, &answer.status);
  } else if (slot.transfer.watch.cancelled) {
    answer.cancelled = true;
  } else if (slot.transfer.bad_range) {
    // Stands for a part that did not continue the sink's bytes; LessonDownload::run() discards the
    // held bytes on this status.
    answer.status = 416;
  } else if (slot.transfer.too_large) {
    answer.too_large = true;
  } else if (slot.transfer.sink_failed) {
    answer.sink_failed = true;
  } else {
    answer.offline = true;
  }
  return answer;
}

}  // namespace

// Blocks until the files have ended, `done` returns false or a stop comes. `done` runs on the
// calling thread, in the order the transfers end, which need not be list order. A stop leaves open
// files without a `done` call, so callers must notice the missing ones themselves.
void ServiceClient::fetch_files(std::span<const FileFetch> files, const FileDone& done,
                                std::stop_token stop) const {
  if (files.empty()) return;
  if (bases_.empty()) {
    FileAnswer offline;
    offline.offline = true;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (!done(i, offline)) return;
    return;
  }
  const std::string agent = user_agent();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  // The slots bound the connections: a handle left waiting for one of
  // libcurl's own connection limits can wait for good when a connection
  // closes instead of going back to the pool.
  CURLM* multi = curl_multi_init();
  curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
  // Wakes the wait below at once, so a stop never waits for the next byte.
  std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });

  // Sized once and never grown: libcurl holds the addresses of each slot's transfer and payload.
  // Three files get at most three slots.
  std::vector<FileSlot> slots(std::min(kFilesAtOnce, files.size()));
  for (auto& slot : slots) slot.curl = curl_easy_init();

  auto start = [&](FileSlot& slot, std::size_t file, std::size_t base) {
    slot.busy = true;
    slot.file = file;
    slot.base = base;
    const std::string& at = bases_[base];
    const bool published = is_published_list(at);
    // The digest was checked as 64 hexadecimal digits before any fetch, so
    // it cannot lead out of the files folder.
    slot.url = published ? at.substr(0, at.rfind('/')) + "/files/" + files[file].digest
                         : at + "/api/app/file";
    slot.payload = request_body(Json{{"path", files[file].path}});
    // A fresh Transfer, so the flags and byte count of the slot's previous file or base do not
    // carry over.
    slot.transfer = Transfer{nullptr, files[file].sink, slot.curl, files[file].max_bytes,
                             http::StopWatch{stop}};
    // Also clears the GET and the range that an earlier file may have left on this handle.
    curl_easy_reset(slot.curl);
    set_post(slot.curl, slot.url, slot.payload, headers, agent, kFileSeconds, slot.transfer);
    if (published) curl_easy_setopt(slot.curl, CURLOPT_HTTPGET, 1L);
    slot.range.clear();
    ask_for_rest(slot.curl, slot.transfer, slot.range);
    // Leads from libcurl's completion message back to the slot.
    curl_easy_setopt(slot.curl, CURLOPT_PRIVATE, &slot);
    curl_multi_add_handle(multi, slot.curl);
  };
  // The last file started has begun to answer (or ended), so the service
  // takes the requests in list order.
  FileSlot* latest = nullptr;
  auto latest_answering = [&] {
    if (latest == nullptr || !latest->busy) return true;
    long status = 0;
    // The status is 0 until a response has begun to arrive.
    curl_easy_getinfo(latest->curl, CURLINFO_RESPONSE_CODE, &status);
    return status != 0;
  };

  std::size_t next = 0;
  std::size_t busy = 0;
  bool ending = false;
  while (!ending && !stop.stop_requested() && (next < files.size() || busy > 0)) {
    for (auto& slot : slots) {
      // A file just started has no status yet, so this normally ends the pass after one start, and
      // the next file waits until that one answers or ends.
      if (next >= files.size() || !latest_answering()) break;
      if (slot.busy) continue;
      start(slot, next++, 0);
      latest = &slot;
      ++busy;
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      FileSlot* slot = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
      curl_multi_remove_handle(multi, slot->curl);
      FileAnswer answer = outcome(*slot, message->data.result);
      // The stop came from the caller, so `done` is not told; the clean-up below frees the slot.
      if (answer.cancelled) {
        ending = true;
        break;
      }
      if (answer.offline) {
        log::warn("service", slot->url + " " + files[slot->file].path + ": " +
                                 curl_easy_strerror(message->data.result));
        // The next base continues from what this one sent, where the sink can.
        FileSink& sink = *files[slot->file].sink;
        if (slot->base + 1 < bases_.size() && (sink.resume_from() > 0 || sink.restart())) {
          // The slot stays busy and counted, so neither `busy` changes, and `done` hears of the
          // file only once no further base is tried.
          start(*slot, slot->file, slot->base + 1);
          continue;
        }
      }
      slot->busy = false;
      --busy;
      if (!done(slot->file, answer)) {
        ending = true;
        break;
      }
    }
    // Another file that can start now skips the wait; otherwise the poll sleeps until there is
    // traffic, a wake-up or one second has passed.
    const bool can_start = next < files.size() && busy < slots.size() && latest_answering();
    if (!ending && busy > 0 && !can_start) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
  }

  for (auto& slot : slots) {
    // After an early end some transfers are still open, and a handle must leave the multi handle
    // before it is freed.
    if (slot.busy) curl_multi_remove_handle(multi, slot.curl);
    curl_easy_cleanup(slot.curl);
  }
  curl_multi_cleanup(multi);
  // Freed last, since libcurl uses the header list without copying it and all the transfers share
  // it.
  curl_slist_free_all(headers);
}

}  // namespace lumevo
