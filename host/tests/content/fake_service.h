// A stand-in content service for the faults a real one does not make: wrong
// digests, captive-portal pages, broken connections, server errors, and a
// file answer held back until the test lets it go.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/minisign.h"
#include "content/file_list.h"
#include "core/sha256.h"
#include "test_support.h"

namespace lumevo::testing {

struct FakeFile {
  std::string bytes;
  int status = 200;
  bool cut = false;  // the connection drops halfway through the body
};

class FakeService {
 public:
  FakeService() {
    server_.Post("/api/app/content", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      res.status = list_status;
      res.set_content(list_body.empty() ? list_json().dump() : list_body, list_type);
    });
    server_.Post("/api/app/file", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = Json::parse(req.body).value("path", "");
      std::unique_lock lock(mutex_);
      requested.push_back(path);
      if (hold && (hold_only.empty() || hold_only == path)) {
        holding_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !hold; });
      }
      auto it = files.find(path);
      if (it == files.end()) {
        res.status = 404;
        return;
      }
      const FakeFile file = it->second;
      res.status = file.status;
      if (!file.cut) {
        res.set_content(file.bytes, "application/octet-stream");
        return;
      }
      res.set_content_provider(file.bytes.size(), "application/octet-stream",
                               [file](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;  // drop the connection
                                 sink.write(file.bytes.data(), file.bytes.size() / 2);
                                 return true;
                               });
    });
    local_.emplace(server_);
  }
  ~FakeService() {
    release();
    local_.reset();
  }

  std::string base() const { return local_->base(); }

  // The content answer for the files held: in key order unless `order` says otherwise.
  Json list_json() const {
    Json list = Json::array();
    for (const auto& key : order.empty() ? keys() : order) {
      const auto& bytes = files.at(key).bytes;
      std::string digest = sha256_hex(bytes);
      if (upper_case_digests) {
        for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      list.push_back({{"path", key}, {"sha256", digest}, {"size", bytes.size()}});
    }
    Json answer{{"files", list}, {"version", version}, {"load", load}};
    if (!date.empty()) answer["date"] = date;
    if (sign_key)
      answer["signature"] = minisign::sign(
          *sign_key, *signed_list_message(version, date, load, listed_files(list)), "test list");
    return answer;
  }

  void wait_until_holding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    hold = false;
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requested;
  }

  // Set before a sync; the handlers read them under the lock.
  std::map<std::string, FakeFile> files;
  std::vector<std::string> order;
  std::string version = "v1";
  std::string date = "2026-06-01T00:00:00Z";  // left out of the answer when empty
  Json load = Json{{"index", Json::array()}, {"audience", Json::array()}};
  bool upper_case_digests = false;
  int list_status = 200;
  std::string list_body;  // replaces the content answer when not empty
  std::string list_type = "application/json";
  bool hold = false;
  std::string hold_only;                        // when set, only this path's answer is held
  std::optional<minisign::SecretKey> sign_key;  // signs the list when set
  std::vector<std::string> requested;

 private:
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& [key, file] : files) out.push_back(key);
    return out;
  }

  httplib::Server server_;
  std::optional<LocalServer> local_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
};

}  // namespace lumevo::testing
