/*
 * Keeps chats, pictures, usage counts, the owner's presence, wrong-key records and secrets in one
 * SQLite file. Opening sets up the connection, brings the schema up to date under the write lock,
 * then drops expired pictures. After that, requests share one connection, and the methods that
 * touch several tables hold the mutex throughout. Sending a message checks every limit and writes
 * every row in one transaction, so a refusal leaves neither rows nor counts behind. Each change to
 * the owner's side also refreshes the presence row that the online check reads.
 */
#include "sqlite_chat_store.h"

#include <chrono>
#include <thread>

namespace lumevo::service {
namespace {

// Numbered migrations: the Nth brings schema N-1 to N. Never edit one that has
// shipped; add the next.
const char* const kMigrations[] = {
    // 1: conversations, messages and pictures.
    "CREATE TABLE conversations ("
    "  id INTEGER PRIMARY KEY,"
    "  device_key TEXT NOT NULL UNIQUE,"
    "  created TEXT NOT NULL,"
    "  os TEXT NOT NULL DEFAULT '',"
    "  version TEXT NOT NULL DEFAULT '',"
    "  owner_read INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE pictures ("
    "  id INTEGER PRIMARY KEY,"
    "  conversation INTEGER NOT NULL REFERENCES conversations(id),"
    "  type TEXT NOT NULL,"
    "  bytes BLOB NOT NULL,"
    "  at TEXT NOT NULL);"
    "CREATE TABLE messages ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  conversation INTEGER NOT NULL REFERENCES conversations(id),"
    "  sender TEXT NOT NULL CHECK (sender IN ('teacher', 'owner')),"
    "  text TEXT NOT NULL,"
    "  picture INTEGER,"
    "  picture_removed INTEGER NOT NULL DEFAULT 0,"
    "  at TEXT NOT NULL,"
    "  day TEXT NOT NULL,"
    "  context TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX messages_by_conversation ON messages(conversation, id);"
    "CREATE INDEX messages_by_day ON messages(conversation, day);"
    "CREATE INDEX pictures_by_age ON pictures(at);",
    // 2: what each address (by a hash) and all computers ("all") used in a
    // UTC hour (YYYY-MM-DDTHH) or day (YYYY-MM-DD), and the service's secrets.
    "CREATE TABLE allowances ("
    "  scope TEXT NOT NULL,"
    "  period TEXT NOT NULL,"
    "  conversations INTEGER NOT NULL DEFAULT 0,"
    "  picture_bytes INTEGER NOT NULL DEFAULT 0,"
    "  PRIMARY KEY (scope, period)) WITHOUT ROWID;"
    "CREATE TABLE secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL);",
    // 3: when someone (the developer) was last seen, so every service says
    // the same "online".
    "CREATE TABLE presence (name TEXT PRIMARY KEY, at TEXT NOT NULL);",
    // 4: wrong keys to the developer's page by address (a hash), so every
    // service slows the same guesser and a restart forgets none.
    "CREATE TABLE guesses ("
    "  address TEXT PRIMARY KEY,"
    "  wrong INTEGER NOT NULL,"
    "  until_ms INTEGER NOT NULL,"
    "  last_ms INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE INDEX guesses_by_last ON guesses(last_ms);",
};

// Owns one prepared statement. A failed prepare leaves it null, and then the binds do nothing and
// step() and run() return false, so callers can chain binds and test only the final result.
// Declared after a Transaction, it is finalized before that Transaction rolls back.
class Statement {
 public:
  // SQLite keeps its own copy of the SQL, so callers may pass c_str() of a temporary string that
  // dies at the end of the declaration.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  Statement& bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so temporaries such as today() can be
  // bound. An empty string is stored as '' and not as NULL, because data() is never null, which
  // the NOT NULL columns rely on.
  Statement& bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind_blob(int i, const std::string& v) {
    sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True only while a row is ready to read; the end of the rows and an error both give false.
  bool step() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
  // For statements that return no rows: true only when the statement ran to its end.
  bool run() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_DONE; }
  std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
  bool is_null(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  // Reads through the blob call with an explicit length, so picture bytes holding zeros come back
  // whole. The pointer is fetched before the length, the order SQLite asks for. NULL and empty
  // values both give an empty string.
  std::string text(int col) {
    const auto* p = sqlite3_column_blob(stmt_, col);
    return p == nullptr ? std::string()
                        : std::string(static_cast<const char*>(p),
                                      static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Call this before anything else uses the connection, since the next call replaces the message. In
// `return make_error(error_of(...))` the text is built before a Transaction in scope runs its
// ROLLBACK, so the original cause survives.
std::string error_of(sqlite3* db, std::string_view stage) {
  return std::string(stage) + ": " + sqlite3_errmsg(db);
}

// Rolls back unless committed: every early return leaves the file as it was.
class Transaction {
 public:
  // Selects the constructor that adopts a transaction the caller began itself, as open() does with
  // its own retry loop.
  enum Begun { kAlreadyBegun };
  // IMMEDIATE takes the write lock at the start, so counts read inside cannot be changed by
  // another service before the writes that depend on them. If BEGIN fails, ok() is false and the
  // destructor does nothing.
  explicit Transaction(sqlite3* db) : db_(db), open_(exec(db, "BEGIN IMMEDIATE")) {}
  Transaction(sqlite3* db, Begun) : db_(db), open_(true) {}
  ~Transaction() {
    if (open_) exec(db_, "ROLLBACK");
  }
  bool ok() const { return open_; }
  // A failed COMMIT leaves open_ true, so the destructor still rolls back.
  bool commit() {
    open_ = !exec(db_, "COMMIT");
    return !open_;
  }

 private:
  sqlite3* db_;
  bool open_;
};

struct Allowance {
  std::int64_t conversations = 0;
  std::int64_t picture_bytes = 0;
};

// A missing row means nothing was used in that period, so it reads as zeros.
Allowance allowance_of(sqlite3* db, const std::string& scope, const std::string& period) {
  Statement s(db,
              "SELECT conversations, picture_bytes FROM allowances WHERE scope = ? AND period = ?");
  s.bind(1, scope).bind(2, period);
  if (!s.step()) return {};
  return {s.integer(0), s.integer(1)};
}

// Creates the row or adds to it in one statement. A row at 3 conversations and 500 bytes given {1,
// 0} becomes 4 and 500.
bool add_to_allowance(sqlite3* db, const std::string& scope, const std::string& period,
                      const Allowance& more) {
  Statement s(db,
              "INSERT INTO allowances (scope, period, conversations, picture_bytes) "
              "VALUES (?, ?, ?, ?) ON CONFLICT(scope, period) DO UPDATE SET "
              "conversations = conversations + excluded.conversations, "
              "picture_bytes = picture_bytes + excluded.picture_bytes");
  s.bind(1, scope).bind(2, period).bind(3, more.conversations).bind(4, more.picture_bytes);
  return s.run();
}

}  // namespace

// Returns a store that is ready for use, or an error naming the step and the file. From the moment
// `store` is made it owns the handle, so the later early returns close it, after `t`, declared
// later, has rolled back.
Result<std::unique_ptr<ChatStore>> SqliteChatStore::open(const std::filesystem::path& file,
                                                         Now now) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It holds the reason, so it is
    // read before the close, and the close is still needed to free it.
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return make_error("open " + file.string() + ": " + why);
  }
  std::unique_ptr<SqliteChatStore> store(new SqliteChatStore(db, std::move(now)));
  sqlite3_busy_timeout(db, 5000);
  // Switching a new file to WAL, or reading its first WAL header while another
  // service does, can fail at once with SQLITE_BUSY without calling the busy
  // handler, so services starting together on an empty store retry here.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Retries only while the file is busy. Both uses share the single deadline, so the retrying
  // together is bounded rather than each use getting its own five seconds.
  const auto exec_waiting = [&](const char* sql) {
    while (!exec(db, sql)) {
      // The low byte is the primary code: SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5,
      // SQLITE_BUSY.
      if ((sqlite3_errcode(db) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > give_up)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  // The foreign_keys setting belongs to the connection, not the file, and SQLite ignores a change
  // to it inside a transaction, so it must come before BEGIN.
  if (!exec_waiting("PRAGMA journal_mode=WAL") || !exec(db, "PRAGMA foreign_keys=ON") ||
      !exec(db, "PRAGMA synchronous=NORMAL"))
    return make_error(error_of(db, "open " + file.string()));
  // The version is read inside the write lock: a second service opening the
  // same new file waits, then finds the migrations done.
  if (!exec_waiting("BEGIN IMMEDIATE")) return make_error(error_of(db, "open " + file.string()));
  Transaction t(db, Transaction::kAlreadyBegun);
  // A new file reports 0, so all the migrations run on it.
  int version = store->schema_version();
  const int latest = static_cast<int>(std::size(kMigrations));
  if (version > latest)
    return make_error("open " + file.string() + ": made by a newer lumevo-service (schema " +
                      std::to_string(version) + ")");
  for (; version < latest; ++version) {
    const std::string bump = "PRAGMA user_version=" + std::to_string(version + 1);
    if (!exec(db, kMigrations[version]) || !exec(db, bump.c_str()))
      return make_error(error_of(db, "migration " + std::to_string(version + 1)));
  }
  if (!t.commit()) return make_error(error_of(db, "migrate " + file.string()));
  // Must follow the commit: it begins a transaction of its own, and a connection cannot nest them.
  store->expire_pictures();
  return std::unique_ptr<ChatStore>(std::move(store));
}

SqliteChatStore::~SqliteChatStore() { sqlite3_close(db_); }

int SqliteChatStore::schema_version() {
  Statement s(db_, "PRAGMA user_version");
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

std::optional<std::int64_t> SqliteChatStore::conversation_of(const std::string& device_key) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT id FROM conversations WHERE device_key = ?");
  s.bind(1, device_key);
  if (!s.step()) return std::nullopt;
  return s.integer(0);
}

// `since` is exclusive: a client passes the last id it has and gets only newer messages, oldest
// first. Ids start at 1, so 0 asks for the whole conversation.
Result<std::vector<ChatMessage>> SqliteChatStore::messages(std::int64_t conversation,
                                                           std::int64_t since) {
  std::lock_guard lock(mutex_);
  Statement s(db_, (std::string("SELECT ") + kMessageColumns +
                    " FROM messages WHERE conversation = ? AND id > ? ORDER BY id")
                       .c_str());
  if (!s) return make_error(error_of(db_, "read messages"));
  s.bind(1, conversation).bind(2, since);
  std::vector<ChatMessage> out;
  while (s.step()) out.push_back(message_from(s));
  return out;
}

// count(picture) skips NULL, so it counts messages sent with a picture. Expiry leaves the picture
// id in the message, so a removed picture still counts for its day. The owner's answers are not
// counted. send() repeats this query, so change both together.
Used SqliteChatStore::used_today(std::int64_t conversation) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT count(*), count(picture) FROM messages "
              "WHERE conversation = ? AND day = ? AND sender = 'teacher'");
  s.bind(1, conversation).bind(2, today());
  if (!s.step()) return {};
  return {static_cast<int>(s.integer(0)), static_cast<int>(s.integer(1))};
}

// Checks go from new conversation to daily messages to pictures, and the first limit met decides
// the refusal and how long to wait. A refusal is a successful Result; an error means the database
// failed. Either way the return comes before the commit, so everything written so far is undone,
// including a new conversation and its count.
Result<Sent> SqliteChatStore::send(const Sender& sender, const std::string& text,
                                   const std::optional<StoredPicture>& picture,
                                   const std::string& context, const ChatLimits& limits) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  if (!t.ok()) return make_error(error_of(db_, "send"));
  const auto now = now_();
  const std::string at = now_text();
  const std::string day = today();
  // Taken once and reused below, so the period that is checked is the one that is charged even if
  // the hour turns meanwhile.
  const std::string hour = this_hour();
  // Two budgets apply: one address within the hour, and all senders together within the day. Later
  // steps compare against these first readings, which the write lock keeps current.
  const Allowance address = allowance_of(db_, sender.address_key, hour);
  const Allowance everyone = allowance_of(db_, kEveryone, day);
  Sent sent;
  {
    Statement find(db_, "SELECT id FROM conversations WHERE device_key = ?");
    find.bind(1, sender.device_key);
    if (find.step()) sent.conversation = find.integer(0);
  }
  // Ids that SQLite assigns to these rows start at 1, so 0 can stand for "none found". Only a
  // first message is charged against the conversation limits.
  if (sent.conversation == 0) {
    if (over_limit(address.conversations, 1, limits.conversations_per_address))
      return Sent{SendRefusal::AddressConversations, 0, until_end_of_hour(now)};
    if (over_limit(everyone.conversations, 1, limits.conversations_per_day))
      return Sent{SendRefusal::AllConversations, 0, until_end_of_day(now)};
    Statement add(
        db_, "INSERT INTO conversations (device_key, created, os, version) VALUES (?, ?, ?, ?)");
    add.bind(1, sender.device_key).bind(2, at).bind(3, sender.os).bind(4, sender.version);
    if (!add.run()) return make_error(error_of(db_, "add conversation"));
    sent.conversation = sqlite3_last_insert_rowid(db_);
    // Charged to both budgets in the same transaction as the row, so the counts cannot drift from
    // what was stored.
    if (!add_to_allowance(db_, sender.address_key, hour, {1, 0}) ||
        !add_to_allowance(db_, kEveryone, day, {1, 0}))
      return make_error(error_of(db_, "count conversation"));
  } else {
    Statement update(db_, "UPDATE conversations SET os = ?, version = ? WHERE id = ?");
    update.bind(1, sender.os).bind(2, sender.version).bind(3, sent.conversation);
    if (!update.run()) return make_error(error_of(db_, "update conversation"));
  }
  {
    Statement count(db_,
                    "SELECT count(*), count(picture) FROM messages "
                    "WHERE conversation = ? AND day = ? AND sender = 'teacher'");
    count.bind(1, sent.conversation).bind(2, day);
    if (!count.step()) return make_error(error_of(db_, "count messages"));
    // The count excludes the message being sent: with a limit of 20, a count of 19 lets the
    // twentieth through and a count of 20 refuses.
    if (count.integer(0) >= limits.messages)
      return Sent{SendRefusal::DailyMessages, sent.conversation, until_end_of_day(now)};
    if (picture && count.integer(1) >= limits.pictures)
      return Sent{SendRefusal::DailyPictures, sent.conversation, until_end_of_day(now)};
  }
  std::optional<std::int64_t> picture_id;
  if (picture) {
    const auto size = static_cast<std::int64_t>(picture->bytes.size());
    if (over_limit(address.picture_bytes, size, limits.picture_bytes_per_address))
      return Sent{SendRefusal::AddressPictureBytes, sent.conversation, until_end_of_hour(now)};
    if (over_limit(everyone.picture_bytes, size, limits.picture_bytes_per_day))
      return Sent{SendRefusal::AllPictureBytes, sent.conversation, until_end_of_day(now)};
    Statement add(db_, "INSERT INTO pictures (conversation, type, bytes, at) VALUES (?, ?, ?, ?)");
    add.bind(1, sent.conversation).bind(2, picture->type).bind_blob(3, picture->bytes).bind(4, at);
    if (!add.run()) return make_error(error_of(db_, "keep picture"));
    // Read straight after the insert, because the message row below needs this id and later
    // inserts on the connection can replace it.
    picture_id = sqlite3_last_insert_rowid(db_);
    if (!add_to_allowance(db_, sender.address_key, hour, {0, size}) ||
        !add_to_allowance(db_, kEveryone, day, {0, size}))
      return make_error(error_of(db_, "count picture"));
  }
  Statement add(db_,
                "INSERT INTO messages (conversation, sender, text, picture, at, day, context) "
                "VALUES (?, 'teacher', ?, ?, ?, ?, ?)");
  add.bind(1, sent.conversation).bind(2, text);
  // Without a picture, parameter 3 stays unbound, which SQLite stores as NULL, and the daily
  // picture count then skips this message.
  if (picture_id) add.bind(3, *picture_id);
  add.bind(4, at).bind(5, day).bind(6, context);
  if (!add.run()) return make_error(error_of(db_, "keep message"));
  if (!t.commit()) return make_error(error_of(db_, "commit message"));
  return sent;
}

// Both ids must match, so knowing a picture's number is not enough to read it from another
// conversation. An expired picture gives nullopt, like one that never existed.
std::optional<StoredPicture> SqliteChatStore::picture(std::int64_t conversation, std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT type, bytes FROM pictures WHERE id = ? AND conversation = ?");
  s.bind(1, id).bind(2, conversation);
  if (!s.step()) return std::nullopt;
  return StoredPicture{s.text(0), s.text(1)};
}

// Looks up by picture id alone, with no check of the conversation, so callers must decide who may
// ask.
std::optional<StoredPicture> SqliteChatStore::any_picture(std::int64_t id) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT type, bytes FROM pictures WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return StoredPicture{s.text(0), s.text(1)};
}

std::int64_t SqliteChatStore::conversation_count() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT count(*) FROM conversations");
  return s.step() ? s.integer(0) : 0;
}

// One page, most recently active first. Conversations with newest ids 12, 30 and none come out as
// 30, 12, none, since SQLite sorts NULL lowest. Unread counts only teacher messages past
// owner_read. Reading the list also marks the owner as seen.
std::vector<ConversationSummary> SqliteChatStore::conversations(std::int64_t offset,
                                                                std::int64_t count) {
  std::lock_guard lock(mutex_);
  touch_owner();
  std::vector<ConversationSummary> out;
  Statement s(db_,
              "SELECT c.id, c.os, c.version, "
              "  (SELECT count(*) FROM messages m WHERE m.conversation = c.id "
              "     AND m.sender = 'teacher' AND m.id > c.owner_read), "
              "  (SELECT max(id) FROM messages m WHERE m.conversation = c.id) AS newest "
              "FROM conversations c ORDER BY newest DESC, c.id DESC LIMIT ? OFFSET ?");
  s.bind(1, count).bind(2, offset);
  while (s.step()) {
    ConversationSummary c;
    c.id = s.integer(0);
    c.os = s.text(1);
    c.version = s.text(2);
    c.unread = static_cast<int>(s.integer(3));
    // max(id) is NULL for a conversation without messages, and then `newest` keeps its default.
    if (!s.is_null(4)) {
      Statement m(
          db_, (std::string("SELECT ") + kMessageColumns + " FROM messages WHERE id = ?").c_str());
      m.bind(1, s.integer(4));
      if (m.step()) c.newest = message_from(m);
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Reading a conversation is what marks it read. An unknown id gives an empty list and no error, as
// the update then matches no row.
Result<std::vector<ChatMessage>> SqliteChatStore::open_conversation(std::int64_t conversation) {
  std::lock_guard lock(mutex_);
  touch_owner();
  std::vector<ChatMessage> out;
  {
    Statement s(db_, (std::string("SELECT ") + kMessageColumns +
                      " FROM messages WHERE conversation = ? ORDER BY id")
                         .c_str());
    s.bind(1, conversation);
    while (s.step()) out.push_back(message_from(s));
  }
  Statement read(db_, "UPDATE conversations SET owner_read = ? WHERE id = ?");
  // Uses the last id actually returned, not the table's maximum, so a message another service
  // stores between the two statements stays unread.
  read.bind(1, out.empty() ? 0 : out.back().id).bind(2, conversation);
  if (!read.run()) return make_error(error_of(db_, "mark read"));
  return out;
}

// The owner is marked as seen even when the conversation turns out not to exist. No transaction is
// opened, so each statement takes effect on its own.
Result<void> SqliteChatStore::answer(std::int64_t conversation, const std::string& text) {
  std::lock_guard lock(mutex_);
  touch_owner();
  {
    Statement exists(db_, "SELECT 1 FROM conversations WHERE id = ?");
    exists.bind(1, conversation);
    if (!exists.step()) return make_error("There is no such conversation.");
  }
  Statement add(db_,
                "INSERT INTO messages (conversation, sender, text, at, day) "
                "VALUES (?, 'owner', ?, ?, ?)");
  add.bind(1, conversation).bind(2, text).bind(3, now_text()).bind(4, today());
  if (!add.run()) return make_error(error_of(db_, "keep answer"));
  Statement read(db_, "UPDATE conversations SET owner_read = ? WHERE id = ?");
  // The answer's own id becomes the read mark, so earlier teacher messages stop counting as
  // unread. touch_owner() has to run before the insert, since its own insert could change the last
  // row id. A failure here is ignored because the answer is already stored.
  read.bind(1, sqlite3_last_insert_rowid(db_)).bind(2, conversation);
  (void)read.run();
  return {};
}

// Times are compared as text, so now_text() and owner_away_before() must share a format whose text
// order is time order.
bool SqliteChatStore::online() {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT 1 FROM presence WHERE name = ? AND at > ?");
  s.bind(1, std::string(kOwnerSeen)).bind(2, owner_away_before());
  return s.step();
}

// The caller must hold mutex_. Failure is ignored, so a missed presence update never fails the
// owner's request.
void SqliteChatStore::touch_owner() {
  Statement s(db_,
              "INSERT INTO presence (name, at) VALUES (?, ?) "
              "ON CONFLICT(name) DO UPDATE SET at = excluded.at");
  s.bind(1, std::string(kOwnerSeen)).bind(2, now_text());
  (void)s.run();
}

// Returns how many pictures were deleted, or 0 if any step failed, in which case nothing changed.
int SqliteChatStore::expire_pictures() {
  std::lock_guard lock(mutex_);
  const std::string cut = pictures_before();
  Transaction t(db_);
  // The messages are marked first, because the subquery finds them through picture rows that the
  // next statement deletes. Both use the same `cut`, so they cover the same pictures.
  Statement mark(db_,
                 "UPDATE messages SET picture_removed = 1 WHERE picture IN "
                 "(SELECT id FROM pictures WHERE at < ?)");
  mark.bind(1, cut);
  Statement drop(db_, "DELETE FROM pictures WHERE at < ?");
  drop.bind(1, cut);
  if (!t.ok() || !mark.run() || !drop.run() || !t.commit()) return 0;
  // COMMIT does not alter this count, so it is still that of the DELETE.
  return sqlite3_changes(db_);
}

void SqliteChatStore::forget_old_counts() {
  std::lock_guard lock(mutex_);
  // The oldest period a limit reads is today's; two days back leaves room for clocks.
  Statement drop(db_, "DELETE FROM allowances WHERE period < ?");
  drop.bind(1, counts_before());
  (void)drop.run();
  // Both times must be old, so an address still serving a long wait is kept however long ago it
  // last guessed.
  Statement idle(db_, "DELETE FROM guesses WHERE last_ms < ? AND until_ms < ?");
  idle.bind(1, counts_before_ms()).bind(2, counts_before_ms());
  (void)idle.run();
}

// Takes no lock itself: callers already hold mutex_, which is not recursive, so locking here would
// deadlock.
std::optional<GuessRecord> SqliteChatStore::guess_record(const std::string& address_key) {
  Statement s(db_, "SELECT wrong, until_ms, last_ms FROM guesses WHERE address = ?");
  s.bind(1, address_key);
  if (!s.step()) return std::nullopt;
  return GuessRecord{static_cast<int>(s.integer(0)), s.integer(1), s.integer(2)};
}

GuessView SqliteChatStore::guesses(const std::string& address_key, std::int64_t since_ms) {
  std::lock_guard lock(mutex_);
  GuessView view;
  view.address = guess_record(address_key);
  // With no guesser after since_ms, min() is NULL and coalesce turns it into 0.
  Statement s(db_, "SELECT count(*), coalesce(min(last_ms), 0) FROM guesses WHERE last_ms > ?");
  s.bind(1, since_ms);
  if (s.step()) {
    view.guessing = static_cast<int>(s.integer(0));
    view.oldest_last_ms = s.integer(1);
  }
  return view;
}

// Records a wrong key while holding the table to about `kept` addresses. `change` turns the old
// record into the new one; it runs under the mutex and the write lock, so it must be quick and
// must not call back into this store.
Result<void> SqliteChatStore::wrong_guess(const std::string& address_key, std::int64_t now_ms,
                                          std::int64_t since_ms, std::int64_t kept,
                                          const std::function<GuessRecord(GuessRecord)>& change) {
  std::lock_guard lock(mutex_);
  Transaction t(db_);
  if (!t.ok()) return make_error(error_of(db_, "count wrong key"));
  const auto had = guess_record(address_key);
  const auto held = [&] {
    Statement count(db_, "SELECT count(*) FROM guesses");
    return count.step() ? count.integer(0) : 0;
  };
  // A known address is updated in place and needs no room. With `kept` at 1000 and 1000 rows, 3 of
  // them idle, the first delete leaves 997 and nobody else is dropped; with none idle, one row
  // goes. Idle means last_ms <= since_ms, the exact opposite of what guesses() counts.
  if (!had && held() >= kept) {
    Statement idle(db_, "DELETE FROM guesses WHERE until_ms <= ? AND last_ms <= ?");
    idle.bind(1, now_ms).bind(2, since_ms);
    if (!idle.run()) return make_error(error_of(db_, "forget idle guessers"));
    // Still full of addresses guessing now: the one whose wait ends first
    // makes room, so a flood of new addresses cannot free one kept waiting.
    if (held() >= kept) {
      Statement first(db_,
                      "DELETE FROM guesses WHERE address = (SELECT address FROM guesses "
                      "ORDER BY until_ms, last_ms LIMIT 1)");
      if (!first.run()) return make_error(error_of(db_, "make room for a guesser"));
    }
  }
  // A new address starts from a default record, so `change` needs no separate first case.
  const GuessRecord next = change(had.value_or(GuessRecord{}));
  Statement keep(db_,
                 "INSERT INTO guesses (address, wrong, until_ms, last_ms) VALUES (?, ?, ?, ?) "
                 "ON CONFLICT(address) DO UPDATE SET wrong = excluded.wrong, "
                 "until_ms = excluded.until_ms, last_ms = excluded.last_ms");
  keep.bind(1, address_key).bind(2, next.wrong).bind(3, next.until_ms).bind(4, next.last_ms);
  if (!keep.run()) return make_error(error_of(db_, "count wrong key"));
  if (!t.commit()) return make_error(error_of(db_, "commit wrong key"));
  return {};
}

void SqliteChatStore::forget_guesses(const std::string& address_key) {
  std::lock_guard lock(mutex_);
  Statement drop(db_, "DELETE FROM guesses WHERE address = ?");
  drop.bind(1, address_key);
  (void)drop.run();
}

// Returns the stored value, making it on first use. Later calls, and other services on the same
// file, get the same one.
Result<std::string> SqliteChatStore::secret(const std::string& name) {
  std::lock_guard lock(mutex_);
  {
    Statement s(db_, "SELECT value FROM secrets WHERE name = ?");
    s.bind(1, name);
    if (s.step()) return s.text(0);
  }
  auto value = random_secret();
  if (!value) return Error::wrap("make secret " + name, value.error());
  // Another service on the same file may have made one first: theirs stands.
  Statement add(db_, "INSERT OR IGNORE INTO secrets (name, value) VALUES (?, ?)");
  // An ignored insert still finishes as done, so run() is true whether or not this value was the
  // one kept.
  add.bind(1, name).bind(2, *value);
  if (!add.run()) return make_error(error_of(db_, "keep secret " + name));
  // Read back instead of returning `value`: if two services each made one, the loser must return
  // the winner's.
  Statement kept(db_, "SELECT value FROM secrets WHERE name = ?");
  kept.bind(1, name);
  if (!kept.step()) return make_error(error_of(db_, "read secret " + name));
  return kept.text(0);
}

}  // namespace lumevo::service
