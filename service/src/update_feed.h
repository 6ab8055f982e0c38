// The update feed: `lumevo-service --updates DIR` answers
//   GET /updates/lumevo/latest.json   the feed object, as written in DIR
//   GET /updates/lumevo/<file>        a release file from DIR (bundle, .deb, .minisig)
// Publishing a release is writing its files and then latest.json into DIR
// (write latest.json beside and rename it over, so no half file is served).
// Only plain files directly in DIR are served: a name is letters, digits and
// ". _ + -" not starting with a dot, and a link in DIR is not followed, so
// nothing outside DIR can be reached through the feed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "http_server.h"

namespace lumevo::service {

inline constexpr std::string_view kUpdatesPrefix = "/updates/lumevo/";

class UpdateFeed {
 public:
  // DIR must be a folder; it is opened once here, so renaming or replacing it
  // later does not move what is served.
  static Result<UpdateFeed> open(const std::filesystem::path& dir);

  UpdateFeed(UpdateFeed&& other) noexcept;
  UpdateFeed& operator=(UpdateFeed&& other) noexcept;
  UpdateFeed(const UpdateFeed&) = delete;
  UpdateFeed& operator=(const UpdateFeed&) = delete;
  ~UpdateFeed();

  // The GET routes above, for HttpServer. They refer to this feed, which must
  // outlive the server.
  std::vector<ExtraRoute> routes() const;

  // Whether `name` may name a file of the feed (no folder, no dot first).
  static bool servable_name(std::string_view name);

 private:
  explicit UpdateFeed(int dir_fd) : dir_fd_(dir_fd) {}
  void serve(const std::string& name, httplib::Response& res) const;

  int dir_fd_ = -1;
};

}  // namespace lumevo::service
