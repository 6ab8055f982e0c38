/*
 * Runs a throwaway PostgreSQL server for the tests and hands out new databases on it. Starting
 * goes in a fixed order: find the installed programs, create a data folder with initdb, start
 * postgres on a free loopback port, then ping until it answers. The process id lives in one
 * variable for the whole file, which start sets and the destructor uses to stop the server.
 * Failures while starting come back as a null pointer and a reason, while a failed fresh_database
 * throws.
 */
#include "postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace lumevo::service::test_support {
namespace {

namespace fs = std::filesystem;

// The newest installed server: /usr/lib/postgresql/<version>/bin.
std::optional<fs::path> server_programs() {
  // With the error code, a missing folder gives an empty walk instead of an exception, and the
  // caller gets nullopt.
  std::error_code ec;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "postgres", ec)) found.push_back(bin);
  }
  if (found.empty()) return std::nullopt;
  // Versions are compared as numbers, since as text "9" would sort after "16". The version is the
  // name of the folder that holds bin.
  std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
    return std::stoi(a.parent_path().filename().string()) <
           std::stoi(b.parent_path().filename().string());
  });
  return found.back();
}

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back. The
// result is 0 if either call fails.
int free_port() {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  int port = 0;
  if (::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    port = ntohs(addr.sin_port);
  ::close(sock);
  return port;
}

// Who the server runs as: this user, or `nobody` when this is root.
struct RunAs {
  bool switch_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// PostgreSQL refuses to run as root, so a root test run needs another user. Any other user keeps
// switch_user false.
RunAs run_as() {
  RunAs who;
  if (::geteuid() != 0) return who;
  if (const passwd* nobody = ::getpwnam("nobody")) {
    who.switch_user = true;
    who.uid = nobody->pw_uid;
    who.gid = nobody->pw_gid;
  }
  return who;
}

// Starts `argv` as `who`, its output appended to `log`. With `tied`, it is
// sent SIGQUIT (PostgreSQL's immediate stop) if this program dies first, so a
// crashed test leaves no server behind.
pid_t spawn(const std::vector<std::string>& argv, const RunAs& who, const fs::path& dir,
            const fs::path& log, bool tied) {
  // The pointers refer to the strings in `argv`, and execv does not write to them, so the cast is
  // harmless. The list must end in a null pointer.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  // The parent leaves here with the child's id; everything below runs in the child, which ends in
  // execv or _exit and never returns to the test code.
  if (pid != 0) return pid;
  // Opened before the user changes, while the child still has the rights of the test program.
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::dup2(out, 1);
  ::dup2(out, 2);
  // Groups go first and the user last, because after setuid the process may no longer change its
  // groups.
  if (who.switch_user &&
      (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0))
    ::_exit(126);
  // Set after the user changes, which would clear it.
  if (tied) ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Gives the exit code, or 128 plus the signal number if a signal ended the child: SIGKILL (9)
// gives 137. A wait that a signal interrupts is taken up again.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t server_pid = 0;

}  // namespace

// The statics make the start happen once, at the first call. A failed start is not tried again;
// later calls report the same stored reason. `failure` is declared first because start writes to
// it while `server` is being set up.
PostgresServer* PostgresServer::shared(std::string* why) {
  static std::string failure;
  static std::unique_ptr<PostgresServer> server = start(&failure);
  if (!server && why != nullptr) *why = failure;
  return server.get();
}

// `why` must not be null here, unlike in shared. On an early return the unique_ptr destroys the
// half-started object, and running_ tells its destructor whether there is a process to stop.
std::unique_ptr<PostgresServer> PostgresServer::start(std::string* why) {
  const auto bin = server_programs();
  if (!bin) {
    *why =
        "PostgreSQL's server programs are not installed (no /usr/lib/postgresql/*/bin/initdb; "
        "Debian: apt-get install postgresql)";
    return nullptr;
  }
  std::unique_ptr<PostgresServer> server(new PostgresServer());
  server->bin_ = *bin;
  const RunAs who = run_as();
  const fs::path root = server->folder_.path();
  const fs::path data = root / "data";
  const fs::path log = root / "server.log";
  const fs::path password_file = server->folder_.write("password", kPassword);
  fs::create_directory(data);
  // Creates the empty log now so that it can be handed to the other user below.
  std::ofstream(log).close();
  if (who.switch_user) {
    // `nobody` must reach its folders through ours, and own them.
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const fs::path& p : {data, log, password_file})
      if (::chown(p.c_str(), who.uid, who.gid) != 0) {
        *why = "could not hand " + p.string() + " to nobody";
        return nullptr;
      }
  }
  // Connections over TCP must give the password, while the local socket asks for none. The
  // password goes in through a file, which keeps it off the command line.
  const int made =
      wait_for(spawn({(*bin / "initdb").string(), "-D", data.string(), "-U", kUser,
                      "--pwfile=" + password_file.string(), "--auth-host=scram-sha-256",
                      "--auth-local=trust", "-E", "UTF8", "--no-locale", "--no-sync"},
                     who, root, log, false));
  if (made != 0) {
    *why = "initdb failed (" + std::to_string(made) + "): " + read_all(log);
    return nullptr;
  }
  server->port_ = free_port();
  // Durability is not what these tests look at; speed is.
  server_pid =
      spawn({(*bin / "postgres").string(), "-D", data.string(), "-p", std::to_string(server->port_),
             "-c", "listen_addresses=127.0.0.1", "-k", data.string(), "-c", "fsync=off", "-c",
             "synchronous_commit=off", "-c", "full_page_writes=off", "-c", "max_connections=200"},
            who, root, log, true);
  // Set as soon as the process is spawned, so that giving up below still stops it.
  server->running_ = true;
  const std::string ping = server->uri("postgres", kPassword);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (PQping(ping.c_str()) != PQPING_OK) {
    int status = 0;
    // WNOHANG returns at once while the server is alive. If it has ended, this call collects it,
    // and running_ must be cleared or the destructor would signal an id that is no longer ours.
    if (::waitpid(server_pid, &status, WNOHANG) == server_pid) {
      server->running_ = false;
      *why = "postgres stopped at start: " + read_all(log);
      return nullptr;
    }
    // running_ stays true here, so returning destroys the object and stops the slow server.
    if (std::chrono::steady_clock::now() > deadline) {
      *why = "postgres did not answer within a minute: " + read_all(log);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return server;
}

PostgresServer::~PostgresServer() {
  if (!running_) return;
  // Fast stop: the sessions are ended, nothing is waited for.
  ::kill(server_pid, SIGINT);
  // Members are destroyed only after this body, so the server is gone before its folder object is.
  wait_for(server_pid);
}

std::string PostgresServer::uri(const std::string& database, const std::string& password) const {
  return std::string("postgresql://") + kUser + ":" + password +
         "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// The counter gives each call on this server a new name, so tests do not see each other's tables.
// The connection goes to the postgres database because a new one can only be created from an
// existing one.
std::string PostgresServer::fresh_database() {
  const std::string name = "test_" + std::to_string(++databases_);
  PGconn* conn = PQconnectdb(uri("postgres", kPassword).c_str());
  PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
  const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
  // Copied before PQfinish, which frees the connection and the message with it.
  const std::string error = PQerrorMessage(conn);
  PQclear(r);
  PQfinish(conn);
  if (!made) throw std::runtime_error("create database " + name + ": " + error);
  return uri(name, kPassword);
}

}  // namespace lumevo::service::test_support
