// lumevo-service --lessons DIR --port N [--host 127.0.0.1] [--rescan SECONDS]
//   [--data FILE | --database URI-OR-FILE [--admin-token-file FILE | --admin-token TEXT]
//   [--messenger URL]
//    [--chat-messages N] [--limit-address N] [--limit-daily N]
//    [--limit-address-pictures MB] [--limit-daily-pictures MB]]
//   [--updates DIR]
// lumevo-service publish --lessons DIR --sign-key FILE OUT
// Serves a lessons folder to the app. Port 0 takes a free port; the line
// "listening on http://HOST:PORT" on standard output says which.
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chat_service.h"
#include "chat_store.h"
#include "content_service.h"
#include "core/log.h"
#include "core/minisign.h"
#include "http_server.h"
#include "postgres_chat_store.h"
#include "publish.h"
#include "update_feed.h"

namespace {

using namespace lumevo;

constexpr std::string_view kArea = "service";
// Pictures expire by the day; an hour's lateness is nothing.
constexpr std::chrono::hours kSweepEvery{1};
// Goes to standard error with exit code 2 when the arguments are wrong, and to standard output
// with exit code 0 for --help. The defaults quoted in it are typed by hand: the 60 seconds and the
// 50 messages must be changed together with `rescan` and `chat_messages` in Options.
constexpr const char* kUsage =
    "usage: lumevo-service --lessons DIR --port N [--host 127.0.0.1] [--rescan SECONDS]\n"
    "  Serves the lessons folder DIR to the app on http://HOST:N (N = 0: a free port).\n"
    "  Edits to DIR are seen every SECONDS (default 60; 0: only on SIGHUP).\n"
    "  SIGHUP hashes every file again; SIGTERM or SIGINT stops the service.\n"
    "  --sign-key FILE signs each lesson list with that minisign secret key (made with\n"
    "  `minisign -G -W`, without a password).\n"
    "  --data FILE keeps the chat with the developer in that SQLite file. --database\n"
    "  postgresql://USER@HOST/DB keeps it in that PostgreSQL database instead, which\n"
    "  several services may share (any other --database is an SQLite file); give the\n"
    "  password in ~/.pgpass or PGPASSFILE rather than the URI. The developer's\n"
    "  page at /admin opens with the key given by --admin-token-file FILE (its first line)\n"
    "  or --admin-token TEXT, and stays closed without one. --messenger URL is the\n"
    "  Messenger link the app shows. --chat-messages N is each computer's daily limit (50).\n"
    "  Device ids cost nothing, so everyone together is limited too (0: no limit):\n"
    "    --limit-address N           new conversations from one address an hour (200;\n"
    "                                a school's teachers often share one address)\n"
    "    --limit-daily N             new conversations a day over all computers (1000)\n"
    "    --limit-address-pictures MB picture megabytes from one address an hour (50)\n"
    "    --limit-daily-pictures MB   picture megabytes a day over all computers (500)\n"
    "  Past a limit the chat answers 429 with Retry-After. Pictures are dropped 30 days\n"
    "  after they were sent, checked every hour. Behind a reverse proxy every request\n"
    "  has the proxy's address; the proxy should send X-Forwarded-Proto: https so the\n"
    "  developer's login cookie is marked Secure.\n"
    "  --updates DIR serves the update feed from DIR: /updates/lumevo/latest.json and the\n"
    "  release files beside it (publish the files first, then latest.json).\n"
    "  --help prints this.\n"
    "\n"
    "usage: lumevo-service publish --lessons DIR --sign-key FILE OUT\n"
    "  Writes DIR's lessons into the folder OUT for any plain web server, mirror or\n"
    "  USB drive: OUT/lessons.json, the list signed with FILE (version, date and load\n"
    "  lists included), and OUT/files/<sha256> for each file. Files of earlier\n"
    "  publishes stay in OUT; the list is written last.\n";

// What the serving mode's command line asks for; the initial values are the defaults. An empty
// `sign_key`, `data` or `updates` means the option was not given, and main leaves out the signing
// key, the chat or the update feed.
struct Options {
  std::string lessons;
  // -1 stands for not given, since 0 is a real choice (a free port); parse_options answers nothing
  // while it is negative.
  int port = -1;
  std::string host = "127.0.0.1";
  std::string sign_key;
  std::chrono::seconds rescan{60};
  std::string data;
  std::string admin_token;
  std::string admin_token_file;
  std::string messenger;
  int chat_messages = 50;
  service::ChatLimits chat_limits;
  std::string updates;
  bool help = false;
};

// A whole number from min to max, all of the text.
std::optional<int> parse_int(const std::string& text, int min, int max) {
  // std::stoi stops at the first character it cannot use and reports how far it got, so "12x"
  // gives 12 with `used` 2 against a size of 3 and is refused. Text without a number, such as "",
  // and numbers beyond int make it throw, which also ends as nothing.
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used != text.size() || value < min || value > max) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Answers nothing for arguments it cannot accept, and main then prints the usage. An option given
// twice keeps its last value, except the store, where a second name is refused.
std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  constexpr int kMostCount = 1'000'000;
  constexpr int kMostMegabytes = 1'000'000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Ends the parsing at once, so --help works without --lessons and --port; whatever stands
    // before it must still have been acceptable.
    if (arg == "--help") {
      options.help = true;
      return options;
    }
    // Each option from here on takes a value, so a name in last place is an error, known or not.
    // The increment below steps over the value, so the loop does not read it as an option name.
    if (i + 1 >= argc) return std::nullopt;
    const std::string value = argv[++i];
    if (arg == "--lessons") {
      options.lessons = value;
    } else if (arg == "--sign-key") {
      options.sign_key = value;
    } else if (arg == "--data" || arg == "--database") {
      // One store only: a second would be silently ignored.
      if (!options.data.empty()) return std::nullopt;
      options.data = value;
    } else if (arg == "--admin-token") {
      options.admin_token = value;
    } else if (arg == "--admin-token-file") {
      options.admin_token_file = value;
    } else if (arg == "--chat-messages") {
      // The least is 1 here, while the limits below accept 0, which stands for no limit.
      const std::optional<int> most = parse_int(value, 1, 10'000);
      if (!most) return std::nullopt;
      options.chat_messages = *most;
    } else if (arg == "--limit-address" || arg == "--limit-daily") {
      const std::optional<int> most = parse_int(value, 0, kMostCount);
      if (!most) return std::nullopt;
      (arg == "--limit-address" ? options.chat_limits.conversations_per_address
                                : options.chat_limits.conversations_per_day) = *most;
    } else if (arg == "--limit-address-pictures" || arg == "--limit-daily-pictures") {
      // Megabytes are decimal: 50 becomes 50,000,000 bytes. The product is taken in 64 bits
      // because the largest accepted value, 1,000,000, gives 1,000,000,000,000, which a 32-bit int
      // cannot hold.
      const std::optional<int> megabytes = parse_int(value, 0, kMostMegabytes);
      if (!megabytes) return std::nullopt;
      (arg == "--limit-address-pictures" ? options.chat_limits.picture_bytes_per_address
                                         : options.chat_limits.picture_bytes_per_day) =
          std::int64_t{*megabytes} * 1'000'000;
    } else if (arg == "--updates") {
      options.updates = value;
    } else if (arg == "--messenger") {
      options.messenger = value;
    } else if (arg == "--host") {
      options.host = value;
    } else if (arg == "--port") {
      const std::optional<int> port = parse_int(value, 0, 65535);
      if (!port) return std::nullopt;
      options.port = *port;
    } else if (arg == "--rescan") {
      const std::optional<int> seconds = parse_int(value, 0, 24 * 60 * 60);
      if (!seconds) return std::nullopt;
      options.rescan = std::chrono::seconds(*seconds);
    } else {
      return std::nullopt;
    }
  }
  // Checked after the loop because the options may come in any order.
  if (options.lessons.empty() || options.port < 0 || options.host.empty()) return std::nullopt;
  return options;
}

// Reads a minisign secret key file; the error says why it cannot be used.
Result<minisign::SecretKey> read_sign_key(const std::string& file) {
  // The iterators read the stream's buffer directly and leave the stream's state alone, so the
  // test of `in` below tells whether the file opened. What was read, even an empty text, is for
  // parse_secret_key to judge.
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto key = in ? minisign::parse_secret_key(text)
                : Result<minisign::SecretKey>(make_error("cannot be read"));
  if (!key) return Error::wrap("signing key " + file, key.error());
  return key;
}

// `publish --lessons DIR --sign-key FILE OUT`; answers the exit code.
int publish_command(int argc, char** argv) {
  std::string lessons;
  std::string sign_key;
  std::string out;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--lessons" || arg == "--sign-key") && i + 1 < argc) {
      (arg == "--lessons" ? lessons : sign_key) = argv[++i];
    } else if (out.empty() && !arg.starts_with("--")) {
      out = arg;
    } else {
      // An unknown option, an option without its value or a second plain argument lands here.
      // Emptying `out` makes the check after the loop fail, so these end in the usage text and
      // exit code 2.
      out.clear();
      break;
    }
  }
  // Nothing is published unsigned: the app would refuse it anyway.
  if (lessons.empty() || sign_key.empty() || out.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  auto key = read_sign_key(sign_key);
  // From here on a failure is logged and answered with 1; 2 is kept for a wrong command line.
  if (!key) {
    log::error(kArea, key.error().message);
    return 1;
  }
  auto report = service::publish_lessons(lessons, *key, out);
  if (!report) {
    log::error(kArea, "publish: " + report.error().message);
    return 1;
  }
  std::printf("published lessons %s (%s): %zu files, %zu written (%llu bytes) in %s\n",
              report->version.c_str(), report->date.c_str(), report->files, report->copied,
              static_cast<unsigned long long>(report->bytes), out.c_str());
  return 0;
}

std::string url_host(const std::string& host) {
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumevo;
  // Recognised only as the first argument, with a parser of its own. It branches off before the
  // signals are blocked below, so an interrupt still ends a publish in the usual way.
  if (argc > 1 && std::string_view(argv[1]) == "publish") return publish_command(argc, argv);
  const std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }

  // Signals are taken by one thread with sigwait, so the handlers can do real
  // work (stop the server, rescan) instead of only setting a flag. Block them
  // before any other thread starts so every thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, s);
  // A blocked signal stays pending until sigwait takes it, so a SIGTERM sent during start-up is
  // acted on once the signal thread runs.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::error_code ec;
  if (!std::filesystem::is_directory(options->lessons, ec)) {
    log::error(kArea, "lessons folder " + options->lessons + ": not a folder");
    return 1;
  }
  std::optional<minisign::SecretKey> sign_key;
  if (!options->sign_key.empty()) {
    auto key = read_sign_key(options->sign_key);
    if (!key) {
      log::error(kArea, key.error().message);
      return 1;
    }
    sign_key = *key;
  }
  service::ContentService content(options->lessons, sign_key);
  service::ServerOptions server_options;
  server_options.rescan_interval = options->rescan;

  // The order of these locals matters: the sweeper and the chat service are built on *chat_store,
  // and locals are destroyed in reverse, so on an early return both go before the store does.
  std::unique_ptr<service::ChatStore> chat_store;
  std::unique_ptr<service::ChatSweeper> chat_sweeper;
  std::unique_ptr<service::ChatService> chat;
  std::vector<service::ExtraRoute> chat_routes;
  if (!options->data.empty()) {
    auto opened = service::ChatStore::open(options->data);
    if (!opened) {
      log::error(kArea, opened.error().message);
      return 1;
    }
    // A PostgreSQL URI may carry a password, so it is redacted before it reaches the log; a file
    // name is logged as given.
    log::info(kArea, "chat kept in " + (service::is_postgres_uri(options->data)
                                            ? service::redact_uri(options->data)
                                            : options->data));
    chat_store = std::move(*opened);
    chat_sweeper = std::make_unique<service::ChatSweeper>(*chat_store, kSweepEvery);
    service::ChatOptions chat_options;
    chat_options.messenger = options->messenger;
    chat_options.limits = options->chat_limits;
    // Set after the whole of `limits` is copied, since that assignment would overwrite it: the
    // daily message limit comes from its own option.
    chat_options.limits.messages = options->chat_messages;
    chat_options.admin_token = options->admin_token;
    // The file wins when both key options are given, as getline replaces the text. A last line
    // without a line break still counts as read; a missing or zero-length file fails. An empty
    // first line passes and leaves the key empty, which closes the page.
    if (!options->admin_token_file.empty()) {
      std::ifstream in(options->admin_token_file);
      std::getline(in, chat_options.admin_token);
      if (!in) {
        log::error(kArea, "admin key " + options->admin_token_file + ": cannot be read");
        return 1;
      }
    }
    // A short key could be guessed from the login form.
    if (!chat_options.admin_token.empty() && chat_options.admin_token.size() < 16) {
      log::error(kArea, "the admin key must be at least 16 characters");
      return 1;
    }
    if (chat_options.admin_token.empty())
      log::warn(kArea, "no admin key given: the developer's page is closed");
    chat = std::make_unique<service::ChatService>(*chat_store, chat_options);
    chat_routes = chat->routes();
  }
  std::optional<service::UpdateFeed> updates;
  if (!options->updates.empty()) {
    auto opened = service::UpdateFeed::open(options->updates);
    if (!opened) {
      log::error(kArea, opened.error().message);
      return 1;
    }
    updates.emplace(std::move(*opened));
    // The feed's routes join the chat's in one list, so either can be served without the other.
    // `updates` itself stays in main, declared before the server and so destroyed after it.
    for (service::ExtraRoute& route : updates->routes()) chat_routes.push_back(std::move(route));
  }
  service::HttpServer server(content, server_options, std::move(chat_routes));
  // Bound before the signal thread exists, so a failure can simply return: leaving main with an
  // unjoined std::thread would terminate the program. The answer is the real port, which differs
  // from the option when that was 0.
  auto port = server.bind(options->host, options->port);
  if (!port) {
    log::error(kArea, port.error().message);
    return 1;
  }

  // Tells the signal thread that run() has returned, so that it does not wait for a server that
  // will not be running again.
  std::atomic<bool> run_ended{false};
  std::thread signal_thread([&] {
    for (;;) {
      int sig = 0;
      if (sigwait(&signals, &sig) != 0) continue;
      if (sig == SIGHUP) {
        // Runs on this thread, so a stop signal that arrives during a rescan is taken only after
        // the rescan has finished.
        const std::size_t files = server.rescan_all();
        log::info(kArea, "rescanned on SIGHUP: " + std::to_string(files) + " files");
        continue;
      }
      // A stop asked for before the accept loop started would be lost.
      while (!server.running() && !run_ended.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      server.stop();
      return;
    }
  });

  std::printf("listening on http://%s:%d\n", url_host(options->host).c_str(), *port);
  // Standard output is buffered in blocks when it goes to a pipe or a file; without the flush, a
  // program waiting for this line to learn the port could wait until the service ends.
  std::fflush(stdout);
  log::info(kArea, "serving " + content.root().string());
  const bool served = server.run();
  // Must come before the signal below: had the accept loop failed to start, the woken thread would
  // otherwise wait for running() without end.
  run_ended.store(true);

  // When serving ended by itself, wake the signal thread so it can be joined.
  pthread_kill(signal_thread.native_handle(), SIGTERM);
  signal_thread.join();
  // Ends the sweeper while the store it was built on still exists, and before "stopped" is logged.
  chat_sweeper.reset();
  log::info(kArea, "stopped");
  return served ? 0 : 1;
}
