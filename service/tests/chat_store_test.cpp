// The chat's stores as several services see them: each test runs against an
// SQLite file and a PostgreSQL database, most with two stores open on the
// same place, as two services behind one proxy would have.
#include "chat_store.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "postgres_chat_store.h"
#include "store_under_test.h"
#include "temp_folder.h"

namespace lumevo::service {
namespace {

using test_support::PostgresServer;
using test_support::StoreKind;
using test_support::TempFolder;

class SharedStore : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override { LUMEVO_FRESH_STORE_OR_SKIP(where_, GetParam(), folder_); }

  std::unique_ptr<ChatStore> open() {
    auto store = ChatStore::open(where_, [this] { return now_.load(); });
    EXPECT_TRUE(store) << store.error().message;
    return store ? std::move(*store) : nullptr;
  }
  static Sender sender(const std::string& device, const std::string& address = "address") {
    return {device, address, "Linux", "0.5.8"};
  }

  TempFolder folder_;
  std::string where_;
  std::atomic<ChatClock::time_point> now_{ChatClock::now()};
};

// Runs `each(i, store)` on `threads` threads, alternating two stores.
template <typename F>
void from_two_services(ChatStore& a, ChatStore& b, int threads, F each) {
  std::vector<std::thread> running;
  for (int i = 0; i < threads; ++i) running.emplace_back([&, i] { each(i, i % 2 == 0 ? a : b); });
  for (auto& t : running) t.join();
}

TEST_P(SharedStore, KeepsItsMessagesSchemaAndSecretAcrossOpens) {
  std::string secret;
  {
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->schema_version(), 4);
    ASSERT_TRUE(store->send(sender("key"), "kept", std::nullopt, "", ChatLimits{}));
    secret = store->secret("admin-session").value();
    EXPECT_EQ(secret.size(), 64u);
  }
  auto again = open();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->schema_version(), 4);
  const auto conversation = again->conversation_of("key");
  ASSERT_TRUE(conversation);
  EXPECT_EQ((*again->messages(*conversation, 0))[0].text, "kept");
  EXPECT_EQ(again->secret("admin-session").value(), secret) << "a restart logs nobody out";
}

TEST_P(SharedStore, ServicesStartingTogetherOnAnEmptyStoreEachOpenIt) {
  std::atomic<int> opened{0};
  std::vector<std::thread> starting;
  for (int i = 0; i < 4; ++i)
    starting.emplace_back([&] {
      auto store = ChatStore::open(where_);
      if (store && (*store)->schema_version() == 4) ++opened;
      if (!store) ADD_FAILURE() << store.error().message;
    });
  for (auto& t : starting) t.join();
  EXPECT_EQ(opened.load(), 4);
}

TEST_P(SharedStore, TwoServicesStopOneComputerAtItsDailyLimit) {
  auto a = open(), b = open();
  ASSERT_TRUE(a && b);
  ChatLimits limits;
  limits.messages = 5;
  std::atomic<int> kept{0}, refused{0}, failed{0};
  from_two_services(*a, *b, 8, [&](int, ChatStore& store) {
    for (int j = 0; j < 2; ++j) {
      auto sent = store.send(sender("one-computer"), "hello", std::nullopt, "", limits);
      if (!sent) {
        ++failed;
        ADD_FAILURE() << sent.error().message;
      } else {
        (sent->refusal == SendRefusal::None ? kept : refused)++;
      }
    }
  });
  EXPECT_EQ(kept.load(), 5);
  EXPECT_EQ(refused.load(), 11);
  EXPECT_EQ(a->conversation_count(), 1) << "the first message made one conversation, not two";
  const auto conversation = b->conversation_of("one-computer");
  ASSERT_TRUE(conversation);
  EXPECT_EQ(a->used_today(*conversation).messages, 5);
}

TEST_P(SharedStore, TwoServicesShareTheAllowancesOfAnAddressAndOfEveryone) {
  auto a = open(), b = open();
  ASSERT_TRUE(a && b);
  ChatLimits limits;
  limits.conversations_per_address = 3;
  limits.picture_bytes_per_day = 10 * 100;
  std::atomic<int> made{0}, pictures{0};
  from_two_services(*a, *b, 10, [&](int i, ChatStore& store) {
    auto sent = store.send(sender("computer-" + std::to_string(i), "school"), "hi", std::nullopt,
                           "", limits);
    ASSERT_TRUE(sent) << sent.error().message;
    if (sent->refusal == SendRefusal::None) ++made;
    if (sent->refusal != SendRefusal::None) {
      EXPECT_EQ(sent->refusal, SendRefusal::AddressConversations);
    }
  });
  EXPECT_EQ(made.load(), 3);
  EXPECT_EQ(a->conversation_count(), 3) << "a refused conversation is not kept";
  // Ten pictures of 100 bytes fit the day; the eleventh and twelfth do not.
  from_two_services(*a, *b, 12, [&](int i, ChatStore& store) {
    auto sent = store.send(sender("pictures-" + std::to_string(i), "school-" + std::to_string(i)),
                           "", StoredPicture{"image/png", std::string(100, 'p')}, "", limits);
    ASSERT_TRUE(sent) << sent.error().message;
    if (sent->refusal == SendRefusal::None) ++pictures;
  });
  EXPECT_EQ(pictures.load(), 10);
}

TEST_P(SharedStore, EveryServiceSeesTheDeveloperOnlineAndTheSameSessionSecret) {
  auto a = open(), b = open();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(b->online());
  (void)a->conversations(0, 10);
  EXPECT_TRUE(b->online()) << "the developer looked through the other service";
  now_ = now_.load() + std::chrono::minutes(6);
  EXPECT_FALSE(b->online());

  std::string from_a, from_b;
  std::thread ta([&] { from_a = a->secret("admin-session").value(); });
  std::thread tb([&] { from_b = b->secret("admin-session").value(); });
  ta.join();
  tb.join();
  EXPECT_EQ(from_a, from_b) << "a login cookie made by one service opens the other";
}

TEST_P(SharedStore, MessagesAndAnswersThroughTwoServicesAreEachKeptOnceInOrder) {
  auto a = open(), b = open();
  ASSERT_TRUE(a && b);
  ChatLimits limits;
  limits.messages = 1000;
  ASSERT_TRUE(a->send(sender("teacher"), "first", std::nullopt, "", limits));
  const std::int64_t conversation = *a->conversation_of("teacher");
  from_two_services(*a, *b, 6, [&](int i, ChatStore& store) {
    for (int j = 0; j < 20; ++j) {
      const std::string text = std::to_string(i) + "/" + std::to_string(j);
      if (i % 3 == 2) {
        ASSERT_TRUE(store.answer(conversation, text));
      } else {
        ASSERT_TRUE(store.send(sender("teacher"), text, std::nullopt, "", limits));
      }
    }
  });
  const auto all = b->messages(conversation, 0).value();
  ASSERT_EQ(all.size(), 121u);
  std::set<std::string> texts;
  for (std::size_t i = 0; i < all.size(); ++i) {
    texts.insert(all[i].text);
    if (i > 0) {
      EXPECT_LT(all[i - 1].id, all[i].id);
    }
  }
  EXPECT_EQ(texts.size(), 121u);
  EXPECT_EQ(a->used_today(conversation).messages, 81) << "the developer's answers do not count";
}

TEST_P(SharedStore, PicturesExpireForEveryServiceAndTheirCountsAreForgotten) {
  auto a = open(), b = open();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->send(sender("teacher"), "look", StoredPicture{"image/png", "\x89PNG bytes"}, "",
                      ChatLimits{}));
  const std::int64_t conversation = *a->conversation_of("teacher");
  const auto id = *(*a->messages(conversation, 0))[0].picture;
  ASSERT_TRUE(b->picture(conversation, id));
  EXPECT_EQ(b->picture(conversation, id)->bytes, "\x89PNG bytes");
  EXPECT_FALSE(b->picture(conversation + 1, id)) << "another conversation's picture";
  now_ = now_.load() + std::chrono::days(31);
  EXPECT_EQ(b->expire_pictures(), 1);
  EXPECT_EQ(a->expire_pictures(), 0);
  EXPECT_FALSE(a->any_picture(id));
  EXPECT_TRUE((*a->messages(conversation, 0))[0].picture_removed);
}

// A byte that ends text in C must never cut a message short: it is kept
// whole, or the message is refused.
TEST_P(SharedStore, ATextWithANulByteIsKeptWholeOrRefused) {
  auto store = open();
  ASSERT_TRUE(store);
  const std::string text("before\0after", 12);
  auto sent = store->send(sender("teacher"), text, std::nullopt, "", ChatLimits{});
  if (!sent) return;
  const auto conversation = store->conversation_of("teacher");
  ASSERT_TRUE(conversation);
  EXPECT_EQ((*store->messages(*conversation, 0))[0].text, text);
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedStore,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test_support::store_name);

TEST(ChatStoreFile, AFileThatIsNotADatabaseIsRefused) {
  TempFolder dir;
  dir.write("broken.db", "this is not a database, only text that fills the header.........");
  EXPECT_FALSE(ChatStore::open((dir.path() / "broken.db").string()));
}

TEST(PostgresUri, IsToldFromAFileAndLoggedWithoutItsPassword) {
  struct Case {
    const char* where;
    bool postgres;
    const char* logged;
  } cases[] = {
      {"postgresql://chat:s3cret@db.example/lumevo", true,
       "postgresql://chat:***@db.example/lumevo"},
      {"postgres://chat:p%40ss@db:5432/lumevo?sslmode=require", true,
       "postgres://chat:***@db:5432/lumevo?sslmode=require"},
      {"PostgreSQL://chat@db/lumevo?password=s3cret&sslmode=require", true,
       "PostgreSQL://chat@db/lumevo?password=***&sslmode=require"},
      {"postgresql://db/lumevo?user=chat&password=s3cret", true,
       "postgresql://db/lumevo?user=chat&password=***"},
      {"postgresql://chat@db/lumevo", true, "postgresql://chat@db/lumevo"},
      {"/var/lib/lumevo/chat.db", false, "/var/lib/lumevo/chat.db"},
      {"postgresql.db", false, "postgresql.db"},
      {"mysql://chat:s3cret@db/lumevo", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(is_postgres_uri(c.where), c.postgres);
    if (c.logged != nullptr) {
      EXPECT_EQ(redact_uri(c.where), c.logged);
    }
  }
}

TEST(PostgresStore, AWrongPasswordIsRefusedAndNeverRepeated) {
  std::string why;
  PostgresServer* server = PostgresServer::shared(&why);
  if (server == nullptr) GTEST_SKIP() << why;
  const std::string wrong = "wrong-password-7d2e";
  auto store = ChatStore::open(server->uri("postgres", wrong));
  ASSERT_FALSE(store);
  EXPECT_NE(store.error().message.find("password authentication failed"), std::string::npos)
      << store.error().message;
  EXPECT_EQ(store.error().message.find(wrong), std::string::npos) << store.error().message;
  // libpq repeats a bad value of the URI in its error; that must not show the password either.
  auto bad = ChatStore::open("postgresql://lumevo:" + wrong + "@127.0.0.1:notaport/x");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message.find(wrong), std::string::npos) << bad.error().message;
}

TEST(PostgresStore, AStoreMadeByANewerServiceIsNotTouched) {
  std::string why;
  PostgresServer* server = PostgresServer::shared(&why);
  if (server == nullptr) GTEST_SKIP() << why;
  const std::string where = server->fresh_database();
  ASSERT_TRUE(ChatStore::open(where));
  PGconn* conn = PQconnectdb(where.c_str());
  PQclear(PQexec(conn, "UPDATE schema_version SET version = 99"));
  PQfinish(conn);
  auto newer = ChatStore::open(where);
  ASSERT_FALSE(newer);
  EXPECT_NE(newer.error().message.find("newer lumevo-service (schema 99)"), std::string::npos)
      << newer.error().message;
}

}  // namespace
}  // namespace lumevo::service
