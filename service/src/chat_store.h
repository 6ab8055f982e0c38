// The chat's storage: one SQLite file (WAL) holding each computer's
// conversation, its messages and pictures. Every call takes one lock, so a
// count and the insert it allows are one step: a computer sending from many
// connections at once still stops at its daily limit.
#pragma once

#include <sqlite3.h>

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
  // Makes the file and its schema when new, and brings an older schema up to
  // date one numbered migration at a time.
  static Result<std::unique_ptr<ChatStore>> open(
      const std::filesystem::path& file, Now now = [] { return ChatClock::now(); });
  ~ChatStore();
  ChatStore(const ChatStore&) = delete;
  ChatStore& operator=(const ChatStore&) = delete;

  // The schema's number after open(): the count of migrations applied.
  int schema_version();

  // The teacher's side, by the key of the computer (a hash of its device id).
  std::optional<std::int64_t> conversation_of(const std::string& device_key);
  Result<std::vector<ChatMessage>> messages(std::int64_t conversation, std::int64_t since);
  Used used_today(std::int64_t conversation);
  // One message of the teacher's, with or without a picture, within the
  // limits; the conversation is made with the first message. What the
  // address and all computers used is counted in the file, so a restart
  // forgets nothing.
  Result<Sent> send(const Sender& sender, const std::string& text,
                    const std::optional<StoredPicture>& picture, const std::string& context,
                    const ChatLimits& limits);
  // A picture of that conversation only; nothing for another's or a removed one.
  std::optional<StoredPicture> picture(std::int64_t conversation, std::int64_t id);

  // The developer's side: conversations newest first, `count` from `offset`.
  std::vector<ConversationSummary> conversations(std::int64_t offset, std::int64_t count);
  std::int64_t conversation_count();
  // Opening a conversation marks its messages read.
  Result<std::vector<ChatMessage>> open_conversation(std::int64_t conversation);
  Result<void> answer(std::int64_t conversation, const std::string& text);
  std::optional<StoredPicture> any_picture(std::int64_t id);
  bool online();  // the developer looked within the last five minutes

  // Drops pictures older than kPictureDays; answers how many went.
  int expire_pictures();
  // Drops the counts of hours and days that no limit looks at any more.
  void forget_old_counts();

  // A random secret kept in the file under `name`, made on first use.
  Result<std::string> secret(const std::string& name);

 private:
  ChatStore(sqlite3* db, Now now) : db_(db), now_(std::move(now)) {}
  std::string now_text() const;
  std::string today() const;
  void touch_owner();

  std::mutex mutex_;
  sqlite3* db_;
  Now now_;
  std::optional<ChatClock::time_point> owner_seen_;
};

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
