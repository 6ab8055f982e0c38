/*
 * Picks the storage backend, and gives both backends the clock readings, cutoffs and limit
 * arithmetic they share. Times come from the store's injected now_ and are written in UTC, fixed
 * width, so comparing them as text orders them by time. A background thread calls the store at
 * intervals to drop old pictures and counts until its owner is destroyed.
 */
#include "chat_store.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/log.h"
#include "postgres_chat_store.h"
#include "sqlite_chat_store.h"

namespace lumevo::service {
namespace {

std::string format_time(ChatClock::time_point at, const char* pattern) {
  const std::time_t t = ChatClock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[40];
  std::strftime(text, sizeof text, pattern, &utc);
  return text;
}

constexpr std::int64_t kHour = 60 * 60;
constexpr std::int64_t kDay = 24 * kHour;

// Periods are counted from the Unix epoch, so hours and days end on UTC boundaries, as in
// this_hour and today. With an hour's period, t = 7199 gives 1 second, while t = 7200 starts a new
// hour and gives the full 3600.
std::chrono::seconds until_end_of(ChatClock::time_point now, std::int64_t period_seconds) {
  const std::int64_t t = ChatClock::to_time_t(now);
  return std::chrono::seconds(
      std::max<std::int64_t>((t / period_seconds + 1) * period_seconds - t, 1));
}

}  // namespace

Result<std::unique_ptr<ChatStore>> ChatStore::open(const std::string& where, Now now) {
  if (is_postgres_uri(where)) return PostgresChatStore::open(where, std::move(now));
  return SqliteChatStore::open(where, std::move(now));
}

std::string ChatStore::now_text() const {
  const auto now = now_();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                  std::chrono::seconds(1);
  // Padding to three digits keeps text order equal to time order: 7 ms becomes .007.
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(ms.count()));
  return format_time(now, "%Y-%m-%dT%H:%M:%S") + fraction + "Z";
}

std::string ChatStore::today() const { return format_time(now_(), "%Y-%m-%d"); }

std::string ChatStore::this_hour() const { return format_time(now_(), "%Y-%m-%dT%H"); }

// Without a fraction or Z, this cutoff sorts before any now_text of the same second.
std::string ChatStore::owner_away_before() const {
  return format_time(now_() - std::chrono::minutes(5), "%Y-%m-%dT%H:%M:%S");
}

std::string ChatStore::pictures_before() const {
  return format_time(now_() - kPictureDays, "%Y-%m-%dT%H:%M:%S");
}

std::string ChatStore::counts_before() const {
  return format_time(now_() - std::chrono::days(2), "%Y-%m-%d");
}

std::int64_t ChatStore::counts_before_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             (now_() - std::chrono::days(2)).time_since_epoch())
      .count();
}

// A limit of zero or less means no limit. Reaching the limit exactly is allowed: with 9 used and a
// limit of 10, one more passes and two do not.
bool over_limit(std::int64_t used, std::int64_t more, std::int64_t limit) {
  return limit > 0 && used + more > limit;
}

std::chrono::seconds until_end_of_hour(ChatClock::time_point now) {
  return until_end_of(now, kHour);
}

std::chrono::seconds until_end_of_day(ChatClock::time_point now) { return until_end_of(now, kDay); }

Result<std::string> random_secret() {
  unsigned char bytes[32];
  // getrandom may be interrupted or return fewer bytes than asked, so the loop continues from what
  // it has; other errors end it.
  for (std::size_t got = 0; got < sizeof bytes;) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno != EINTR) return make_error("no random bytes");
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string value;
  for (const unsigned char b : bytes) {
    value += kHex[b >> 4];
    value += kHex[b & 15];
  }
  return value;
}

ChatSweeper::ChatSweeper(ChatStore& store, std::chrono::milliseconds every)
    : store_(store), every_(every), thread_([this] { run(); }) {}

ChatSweeper::~ChatSweeper() {
  {
    // Setting the flag under the mutex keeps the wakeup from slipping between run's check and its
    // wait.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // Joining waits for a sweep in progress, so the store must outlive the sweeper.
  thread_.join();
}

void ChatSweeper::run() {
  std::unique_lock lock(mutex_);
  // The first sweep comes after one full interval. The predicate is checked before sleeping, so a
  // stop set during a sweep is still seen.
  while (!wake_.wait_for(lock, every_, [this] { return stop_; })) {
    // Unlocked during store work, so the destructor can set stop_ meanwhile.
    lock.unlock();
    if (const int gone = store_.expire_pictures(); gone > 0)
      log::info("chat", "pictures past their 30 days dropped: " + std::to_string(gone));
    store_.forget_old_counts();
    lock.lock();
  }
}

}  // namespace lumevo::service
