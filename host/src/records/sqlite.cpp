/*
 * Opens SQLite connections and runs SQL on them, either at once with exec or through a Statement.
 * A Statement keeps its latest result code, and once that is a failure later binds and steps do
 * nothing, so a caller can chain binds, step, and check ok() at the end. It has no reset, so bind
 * everything before the first step.
 */
#include "records/sqlite.h"

namespace lumevo::records::sql {

Result<Db> open(const std::filesystem::path& file, Access access, int* code) {
  sqlite3* raw = nullptr;
  const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY
                                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // Each connection is used under its owner's lock, so SQLite's own is not needed.
  const int opened = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the check, because SQLite usually hands back a handle even when opening fails,
  // and it must still be closed.
  Db db(raw);
  // The low byte is the primary code: 526 (a directory was opened) becomes 14, SQLITE_CANTOPEN.
  if (code != nullptr) *code = opened & 0xff;
  if (opened != SQLITE_OK) {
    std::string text = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(opened);
    return make_error("open " + file.string() + ": " + text);
  }
  sqlite3_extended_result_codes(raw, 1);
  return db;
}

Error error(sqlite3* db, std::string_view stage) {
  return make_error(std::string(stage) + ": " + sqlite3_errmsg(db));
}

int last_code(sqlite3* db) { return sqlite3_errcode(db) & 0xff; }

Result<void> exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return error(db, sql);
  return {};
}

void roll_back(sqlite3* db) {
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

Statement::Statement(sqlite3* db, const char* sql) {
  code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  // An empty view may point nowhere, which SQLite would bind as NULL.
  const char* bytes = text.data() != nullptr ? text.data() : "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before step().
  if (ok()) code_ = sqlite3_bind_text64(stmt_, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  if (ok()) code_ = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (ok()) code_ = sqlite3_bind_int64(stmt_, index, number);
  return *this;
}

bool Statement::step() {
  // SQL that is empty or only a comment prepares without an error but leaves no statement.
  if (!ok() || stmt_ == nullptr) return false;
  code_ = sqlite3_step(stmt_);
  return code_ == SQLITE_ROW;
}

std::string_view Statement::text(int column) const {
  // The view points into SQLite's memory and holds only until the next step or the end of the
  // Statement.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return bytes == nullptr ? std::string_view() : std::string_view(bytes, static_cast<std::size_t>(size));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::is_null(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::optional<std::int64_t> query_integer(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  if (!s.step()) return std::nullopt;
  return s.integer(0);
}

std::optional<std::string> query_text(sqlite3* db, const char* sql) {
  Statement s(db, sql);
  if (!s.step()) return std::nullopt;
  // Copied out, since the view dies with s.
  return std::string(s.text(0));
}

}  // namespace lumevo::records::sql
