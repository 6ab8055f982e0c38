// The chat's two stores as a test parameter: each store test runs against an
// SQLite file in the test's folder and against a new database on the test
// program's private PostgreSQL server.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "postgres_server.h"
#include "temp_folder.h"

namespace lumevo::service::test_support {

enum class StoreKind { Sqlite, Postgres };

inline std::string store_name(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "sqlite" : "postgresql";
}

// Where a fresh store of `kind` is opened; nullopt, with the reason in `why`,
// when that store cannot be had on this machine.
inline std::optional<std::string> fresh_store(StoreKind kind, const TempFolder& folder,
                                              std::string* why) {
  if (kind == StoreKind::Sqlite) return (folder.path() / "chat.db").string();
  PostgresServer* server = PostgresServer::shared(why);
  if (server == nullptr) return std::nullopt;
  return server->fresh_database();
}

}  // namespace lumevo::service::test_support

// Skips the test, with the reason on one line, where its store cannot be had.
#define LUMEVO_FRESH_STORE_OR_SKIP(target, kind, folder)                                         \
  do {                                                                                           \
    std::string why_skipped;                                                                     \
    auto found_store = ::lumevo::service::test_support::fresh_store(kind, folder, &why_skipped); \
    if (!found_store) GTEST_SKIP() << why_skipped;                                               \
    target = *found_store;                                                                       \
  } while (false)
