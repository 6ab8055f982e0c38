// The little of SQLite's C interface the store needs, with its handles closed
// by their owners and its failures turned into errors that say the stage.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumevo::records::sql {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

enum class Access { ReadWrite, ReadOnly };

// `code`, when given, receives SQLite's primary result code of the opening.
Result<Db> open(const std::filesystem::path& file, Access access, int* code = nullptr);

Error error(sqlite3* db, std::string_view stage);
// The primary result code of the last failure on this connection.
int last_code(sqlite3* db);

// Runs statements that answer no rows.
Result<void> exec(sqlite3* db, const char* sql);

// Ends a transaction still open after a failure; SQLite may already have.
void roll_back(sqlite3* db);

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return stmt_ != nullptr; }
  Statement& bind(int index, std::string_view text);
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind(int index, std::int64_t number);
  // True while rows come; false at the end. A failure leaves ok() false.
  bool step();
  bool ok() const { return code_ == SQLITE_OK || code_ == SQLITE_ROW || code_ == SQLITE_DONE; }
  int code() const { return code_; }

  std::string_view text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// One value of a query that answers one row (a pragma, a count).
std::optional<std::int64_t> query_integer(sqlite3* db, const char* sql);
std::optional<std::string> query_text(sqlite3* db, const char* sql);

}  // namespace lumevo::records::sql
