// The chat in one SQLite file (WAL), for a single service: a developer's
// machine, the tests, a school's own server. Every call takes one lock, so a
// count and the insert it allows are one step.
#pragma once

#include <sqlite3.h>

#include <mutex>

#include "chat_store.h"

namespace lumevo::service {

// One connection shared by the threads of a service. Other services may open the same file, so
// mutex_ orders calls within this process, while SQLite's write lock orders writes between
// processes.
class SqliteChatStore final : public ChatStore {
 public:
  // The only way to get a store: the constructor is private, so none exists with its migrations
  // undone.
  static Result<std::unique_ptr<ChatStore>> open(const std::filesystem::path& file, Now now);
  ~SqliteChatStore() override;

  int schema_version() override;
  std::optional<std::int64_t> conversation_of(const std::string& device_key) override;
  Result<std::vector<ChatMessage>> messages(std::int64_t conversation, std::int64_t since) override;
  Used used_today(std::int64_t conversation) override;
  Result<Sent> send(const Sender& sender, const std::string& text,
                    const std::optional<StoredPicture>& picture, const std::string& context,
                    const ChatLimits& limits) override;
  std::optional<StoredPicture> picture(std::int64_t conversation, std::int64_t id) override;
  std::vector<ConversationSummary> conversations(std::int64_t offset, std::int64_t count) override;
  std::int64_t conversation_count() override;
  Result<std::vector<ChatMessage>> open_conversation(std::int64_t conversation) override;
  Result<void> answer(std::int64_t conversation, const std::string& text) override;
  std::optional<StoredPicture> any_picture(std::int64_t id) override;
  bool online() override;
  int expire_pictures() override;
  void forget_old_counts() override;
  GuessView guesses(const std::string& address_key, std::int64_t since_ms) override;
  Result<void> wrong_guess(const std::string& address_key, std::int64_t now_ms,
                           std::int64_t since_ms, std::int64_t kept,
                           const std::function<GuessRecord(GuessRecord)>& change) override;
  void forget_guesses(const std::string& address_key) override;
  Result<std::string> secret(const std::string& name) override;

 private:
  // Takes ownership of `db`, which the destructor closes.
  SqliteChatStore(sqlite3* db, Now now) : ChatStore(std::move(now)), db_(db) {}
  // This and guess_record() expect mutex_ to be held already.
  void touch_owner();
  std::optional<GuessRecord> guess_record(const std::string& address_key);

  // Needed even though SQLite's own locking is on: a transaction, the last row id, the change
  // count and the error text belong to the connection, so another thread's call in between would
  // mix them up.
  std::mutex mutex_;
  sqlite3* db_;
};

}  // namespace lumevo::service
