// A private PostgreSQL server for one test program: initdb into a temporary
// folder, postgres on a free loopback port with its socket in that folder,
// stopped and removed at the end. initdb and postgres refuse to run as root,
// so under root they run as the unprivileged user `nobody`.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace lumevo::service::test_support {

class PostgresServer {
 public:
  // The server of this program, started on first use; nullptr, with the
  // reason in `why`, where PostgreSQL's server programs are not installed or
  // would not start.
  static PostgresServer* shared(std::string* why);

  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // A new, empty database, as a URI with the password in it.
  std::string fresh_database();
  // The URI of `database` with another password, for refusals.
  std::string uri(const std::string& database, const std::string& password) const;
  int port() const { return port_; }

  static constexpr const char* kUser = "lumevo";
  static constexpr const char* kPassword = "test-password-4f1c";

 private:
  PostgresServer() = default;
  static std::unique_ptr<PostgresServer> start(std::string* why);

  TempFolder folder_{"lumevo-pg"};
  std::filesystem::path bin_;
  int port_ = 0;
  int databases_ = 0;
  bool running_ = false;
};

}  // namespace lumevo::service::test_support
