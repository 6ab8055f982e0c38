// The chat's storage: one SQLite file (WAL) holding each computer's
// conversation, its messages and pictures. Every call takes one lock, so a
// count and the insert it allows are one step: a computer sending from many
// connections at once still stops at its daily limit.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"

namespace lumevo::service {

using ChatClock = std::chrono::system_clock;

struct ChatLimits {
  int messages = 50;  // a day, pictures included
  int pictures = 10;  // a day
  int chars = 500;    // one message
  int report_chars = 1000;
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

enum class SendRefusal { None, DailyMessages, DailyPictures };

struct Sent {
  SendRefusal refusal = SendRefusal::None;
  std::int64_t conversation = 0;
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
  // day's limits; the conversation is made with the first message.
  Result<Sent> send(const std::string& device_key, const std::string& text,
                    const std::optional<StoredPicture>& picture, const std::string& context,
                    const std::string& os, const std::string& version, const ChatLimits& limits);
  // A picture of that conversation only; nothing for another's or a removed one.
  std::optional<StoredPicture> picture(std::int64_t conversation, std::int64_t id);

  // The developer's side.
  std::vector<ConversationSummary> conversations();
  // Opening a conversation marks its messages read.
  Result<std::vector<ChatMessage>> open_conversation(std::int64_t conversation);
  Result<void> answer(std::int64_t conversation, const std::string& text);
  std::optional<StoredPicture> any_picture(std::int64_t id);
  bool online();  // the developer looked within the last five minutes

  // Drops pictures older than kPictureDays; answers how many went.
  int expire_pictures();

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

}  // namespace lumevo::service
