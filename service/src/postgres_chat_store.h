// The chat in one PostgreSQL database (through libpq) that several services
// share, for a division or the developer serving many schools. No service
// keeps anything of its own: counts, the developer's presence and the login
// cookie's secret are rows. A computer's sends are put in order by a lock on
// its conversation's row and the allowances are raised only while under
// their limit in one statement, so two services can never both take the last
// message of a day. Connections come from a small pool; one that broke is
// dropped and the next request opens a new one.
#pragma once

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <vector>

#include "chat_store.h"

namespace lumevo::service {

namespace pg {
class Rows;
struct Param;
}  // namespace pg

// Whether `where` names a PostgreSQL database: a postgresql:// or postgres:// URI.
bool is_postgres_uri(std::string_view where);
// The URI with its password (in the user part or as a password= parameter)
// written as ***, fit for a log line.
std::string redact_uri(std::string_view uri);

class PostgresChatStore final : public ChatStore {
 public:
  // The most connections one service keeps open; requests beyond wait for one.
  static constexpr int kConnections = 8;

  static Result<std::unique_ptr<ChatStore>> open(const std::string& uri, Now now);
  ~PostgresChatStore() override;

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

  // A connection lent by the pool, given back when the lease ends.
  class Lease {
   public:
    Lease(PostgresChatStore& store, PGconn* conn) : store_(&store), conn_(conn) {}
    Lease(Lease&& other) noexcept : store_(other.store_), conn_(other.conn_) {
      other.conn_ = nullptr;
    }
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    PGconn* get() const { return conn_; }

   private:
    PostgresChatStore* store_;
    PGconn* conn_;
  };

 private:
  PostgresChatStore(std::string uri, Now now);
  Result<Lease> connect();
  void give_back(PGconn* conn);
  // One statement on a pooled connection; a failure is logged and answers nothing.
  std::optional<pg::Rows> query(std::string_view what, const char* sql,
                                std::initializer_list<pg::Param> params, bool binary = false);
  Result<void> migrate(PGconn* conn);
  Result<Sent> try_send(PGconn* conn, const Sender& sender, const std::string& text,
                        const std::optional<StoredPicture>& picture, const std::string& context,
                        const ChatLimits& limits);
  Result<void> touch_owner(PGconn* conn);

  const std::string uri_;
  const std::string password_;  // to scrub from libpq's errors, which may echo the URI
  std::mutex mutex_;
  std::condition_variable idle_changed_;
  std::vector<PGconn*> idle_;
  int open_ = 0;
};

}  // namespace lumevo::service
