// The chat's storage: each computer's conversation, its messages and
// pictures, the counts the limits read, the developer's presence and the
// service's secrets. Two stores keep the same schema: one SQLite file for a
// single service (the default) and one PostgreSQL database that several
// services share. Either way a count and the insert it allows are one step,
// so a computer sending from many connections, or through many services,
// still stops at its daily limit, and a service keeps nothing of its own: any
// of them answers for any computer and for the developer's login.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace lumevo::service {

using ChatClock = std::chrono::system_clock;

struct ChatLimits {
  int messages = 50;  // a day, pictures included
  int pictures = 10;  // a day
  int chars = 500;    // one message
  int report_chars = 1000;
  // Device ids cost nothing, so the limits above bound one computer only.
  // These bound everyone: new conversations and picture bytes from one
  // address an hour, and over all computers a day; 0 for no limit. A school's
  // teachers often share one public address, hence the generous hour.
  int conversations_per_address = 200;
  int conversations_per_day = 1000;
  std::int64_t picture_bytes_per_address = 50'000'000;
  std::int64_t picture_bytes_per_day = 500'000'000;
};

// Pictures are dropped this long after they were sent; their messages stay.
inline constexpr std::chrono::days kPictureDays{30};

struct ChatMessage {
  std::int64_t id = 0;
  std::string from;  // "teacher" or "owner"
  std::string text;
  std::optional<std::int64_t> picture;
  bool picture_removed = false;
  std::string at;       // ISO 8601 UTC
  std::string context;  // JSON text as the app sent it; the teacher's only
};

struct Used {
  int messages = 0;
  int pictures = 0;
};

struct ConversationSummary {
  std::int64_t id = 0;
  std::string os;
  std::string version;
  std::optional<ChatMessage> newest;
  int unread = 0;  // teacher's messages the developer has not opened
};

struct StoredPicture {
  std::string type;
  std::string bytes;
};

enum class SendRefusal {
  None,
  DailyMessages,
  DailyPictures,
  AddressConversations,
  AllConversations,
  AddressPictureBytes,
  AllPictureBytes,
};

// One address's wrong keys to the developer's page; times are milliseconds
// of the wall clock since 1970, so services on several machines agree.
struct GuessRecord {
  int wrong = 0;
  std::int64_t until_ms = 0;  // no key of the address is compared before this
  std::int64_t last_ms = 0;   // its latest wrong key
};

// What the wait before a key is compared depends on: the address's record,
// and the addresses that gave a wrong key after `since_ms`.
struct GuessView {
  std::optional<GuessRecord> address;
  int guessing = 0;
  std::int64_t oldest_last_ms = 0;  // of those guessing; 0 when none
};

struct Sent {
  SendRefusal refusal = SendRefusal::None;
  std::int64_t conversation = 0;        // 0 when refused before there was one
  std::chrono::seconds retry_after{0};  // when refused: until the limit's hour or day ends
};

// Who sends: the key of the computer (a hash of its device id) and of the
// address it sends from (a hash too), with what it says of itself.
struct Sender {
  std::string device_key;
  std::string address_key;
  std::string os;
  std::string version;
};

class ChatStore {
 public:
  using Now = std::function<ChatClock::time_point()>;
  // `where` is a PostgreSQL URI ("postgresql://..." or "postgres://...") or
  // else an SQLite file. Makes the schema when new and brings an older one up
  // to date one numbered migration at a time. Errors never hold a password.
  static Result<std::unique_ptr<ChatStore>> open(
      const std::string& where, Now now = [] { return ChatClock::now(); });
  virtual ~ChatStore() = default;
  ChatStore(const ChatStore&) = delete;
  ChatStore& operator=(const ChatStore&) = delete;

  // The schema's number after open(): the count of migrations applied.
  virtual int schema_version() = 0;

  // The teacher's side, by the key of the computer (a hash of its device id).
  virtual std::optional<std::int64_t> conversation_of(const std::string& device_key) = 0;
  // Ids grow within a conversation in the order its messages were kept, so
  // `since` never skips one that another service was still keeping.
  virtual Result<std::vector<ChatMessage>> messages(std::int64_t conversation,
                                                    std::int64_t since) = 0;
  virtual Used used_today(std::int64_t conversation) = 0;
  // One message of the teacher's, with or without a picture, within the
  // limits; the conversation is made with the first message. What the
  // address and all computers used is counted in the store, so a restart
  // forgets nothing and every service counts against the same allowance.
  virtual Result<Sent> send(const Sender& sender, const std::string& text,
                            const std::optional<StoredPicture>& picture, const std::string& context,
                            const ChatLimits& limits) = 0;
  // A picture of that conversation only; nothing for another's or a removed one.
  virtual std::optional<StoredPicture> picture(std::int64_t conversation, std::int64_t id) = 0;

  // The developer's side: conversations newest first, `count` from `offset`.
  virtual std::vector<ConversationSummary> conversations(std::int64_t offset,
                                                         std::int64_t count) = 0;
  virtual std::int64_t conversation_count() = 0;
  // Opening a conversation marks its messages read.
  virtual Result<std::vector<ChatMessage>> open_conversation(std::int64_t conversation) = 0;
  virtual Result<void> answer(std::int64_t conversation, const std::string& text) = 0;
  virtual std::optional<StoredPicture> any_picture(std::int64_t id) = 0;
  // The developer looked within the last five minutes, through any service.
  virtual bool online() = 0;

  // Drops pictures older than kPictureDays; answers how many went.
  virtual int expire_pictures() = 0;
  // Drops the counts of hours and days that no limit looks at any more, and
  // the wrong keys of addresses idle as long.
  virtual void forget_old_counts() = 0;

  // Wrong keys to the developer's page, by the hash of the address they
  // came from, shared by every service on the store and kept over restarts.
  virtual GuessView guesses(const std::string& address_key, std::int64_t since_ms) = 0;
  // Replaces the address's record with `change` of it (a fresh one when it
  // has none) in one step no other service's wrong key comes between. When
  // `kept` addresses are held and this is a new one, the idle ones (no wait
  // left at `now_ms`, no wrong key after `since_ms`) go first; if none is
  // idle, the one whose wait ends first.
  virtual Result<void> wrong_guess(const std::string& address_key, std::int64_t now_ms,
                                   std::int64_t since_ms, std::int64_t kept,
                                   const std::function<GuessRecord(GuessRecord)>& change) = 0;
  virtual void forget_guesses(const std::string& address_key) = 0;

  // A random secret kept in the store under `name`, made on first use; every
  // service sharing the store reads the same one.
  virtual Result<std::string> secret(const std::string& name) = 0;

 protected:
  explicit ChatStore(Now now) : now_(std::move(now)) {}

  // ISO 8601 UTC with milliseconds, the form every `at` is kept in.
  std::string now_text() const;
  std::string today() const;      // YYYY-MM-DD, UTC
  std::string this_hour() const;  // YYYY-MM-DDTHH, UTC
  // The `at` before which the developer counts as away, and before which a
  // picture has expired.
  std::string owner_away_before() const;
  std::string pictures_before() const;
  // The oldest period of counts any limit still reads, less two days for clocks.
  std::string counts_before() const;
  // The same moment in milliseconds, for the wrong keys' records.
  std::int64_t counts_before_ms() const;

  Now now_;
};

// The scope of the counts over all computers; an address's is its hash.
inline constexpr const char* kEveryone = "all";
// The name under which the developer's last look is kept.
inline constexpr const char* kOwnerSeen = "owner";

// The columns every message read takes, in this order, in both stores.
inline constexpr const char* kMessageColumns =
    "id, sender, text, picture, picture_removed, at, context";

// A message from a row whose kMessageColumns start at column `first`; `row`
// answers integer(i), text(i) and is_null(i).
template <typename Row>
ChatMessage message_from(Row& row, int first = 0) {
  ChatMessage m;
  m.id = row.integer(first);
  m.from = row.text(first + 1);
  m.text = row.text(first + 2);
  if (!row.is_null(first + 3)) m.picture = row.integer(first + 3);
  m.picture_removed = row.integer(first + 4) != 0;
  m.at = row.text(first + 5);
  m.context = row.text(first + 6);
  return m;
}

// Whether `used` plus `more` passes `limit`; a limit of 0 is none.
bool over_limit(std::int64_t used, std::int64_t more, std::int64_t limit);
// Until the UTC hour or day of `now` ends, at least a second.
std::chrono::seconds until_end_of_hour(ChatClock::time_point now);
std::chrono::seconds until_end_of_day(ChatClock::time_point now);
// 32 random bytes as hex.
Result<std::string> random_secret();

// Expires old pictures and counts every `every` on a thread of its own, so a
// service that runs for months keeps no picture past its 30 days. Stops and
// joins when destroyed.
class ChatSweeper {
 public:
  ChatSweeper(ChatStore& store, std::chrono::milliseconds every);
  ~ChatSweeper();
  ChatSweeper(const ChatSweeper&) = delete;
  ChatSweeper& operator=(const ChatSweeper&) = delete;

 private:
  void run();

  ChatStore& store_;
  const std::chrono::milliseconds every_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace lumevo::service
