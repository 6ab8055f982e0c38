// The limit on guessing the developer's key, on a clock the tests move by
// hand, over each store: the count lives in the chat store, so two services
// opened on one store share it and a new one finds it after a restart.
#include "guess_limit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "store_under_test.h"
#include "temp_folder.h"

namespace lumevo::service {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using test_support::StoreKind;
using test_support::TempFolder;

class Guesses : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    LUMEVO_FRESH_STORE_OR_SKIP(where_, GetParam(), folder_);
    store_ = open_store();
  }
  // One more service's own connection to the same store.
  std::unique_ptr<ChatStore> open_store() {
    auto store = ChatStore::open(where_, [this] { return now_; });
    EXPECT_TRUE(store) << store.error().message;
    return store ? std::move(*store) : nullptr;
  }
  GuessLimit make(GuessLimits limits = {}) { return make(*store_, limits); }
  GuessLimit make(ChatStore& store, GuessLimits limits = {}) {
    return GuessLimit(store, limits, [this] { return now_; });
  }

  TempFolder folder_;
  std::string where_;
  std::unique_ptr<ChatStore> store_;
  GuessLimit::Clock::time_point now_ = GuessLimit::Clock::time_point{} + hours(24);
};

TEST_P(Guesses, AnAddressHasFiveFreeWrongKeysThenWaitsTwiceAsLongEachTimeUpToFifteenMinutes) {
  GuessLimit limit = make();
  // Wait after each wrong key, in seconds: free ones, then 1, 2, 4 ... up to 900.
  const std::vector<long long> waits = {0,  0,  0,  0,   0,   1,   2,   4,  8,
                                        16, 32, 64, 128, 256, 512, 900, 900};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    ASSERT_EQ(limit.wait("10.0.0.1").count(), 0)
        << "key " << i + 1 << " is looked at only after the wait";
    limit.wrong("10.0.0.1");
    EXPECT_EQ(limit.wait("10.0.0.1").count(), waits[i]) << "after wrong key " << i + 1;
    now_ += seconds(waits[i]);
  }
  limit.wrong("10.0.0.1");
  now_ += seconds(899);
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 1) << "rounded up, never 0 before the end";
}

TEST_P(Guesses, ARightKeyClearsItsAddressAndOtherAddressesAreNotSlowed) {
  GuessLimit limit = make();
  for (int i = 0; i < 8; ++i) limit.wrong("10.0.0.1");
  EXPECT_GT(limit.wait("10.0.0.1").count(), 0);
  EXPECT_EQ(limit.wait("10.0.0.2").count(), 0);
  limit.right("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
  for (int i = 0; i < 5; ++i) limit.wrong("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0) << "free keys again after the right one";
}

TEST_P(Guesses, AnAddressQuietForAWholeHourStartsAgainWithItsFreeKeys) {
  GuessLimit limit = make();
  for (int i = 0; i < 6; ++i) limit.wrong("10.0.0.1");
  now_ += hours(1);
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
  limit.wrong("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
}

TEST_P(Guesses, ManyAddressesTogetherMeetTheCapForAllUntilTheOldestWrongKeyIsAnHourOld) {
  GuessLimits limits;
  limits.addresses_per_window = 10;
  GuessLimit limit = make(limits);
  for (int i = 0; i < 10; ++i) {
    limit.wrong("10.0.1." + std::to_string(i));
    now_ += minutes(1);
  }
  // The first wrong key was 10 minutes ago: 50 minutes are left for everyone, a new address too.
  EXPECT_EQ(limit.wait("10.0.9.9").count(), 50 * 60);
  EXPECT_EQ(limit.wait("10.0.1.3").count(), 50 * 60);
  now_ += minutes(50);
  EXPECT_EQ(limit.wait("10.0.9.9").count(), 0) << "one wrong key has left the window";
  limit.wrong("10.0.9.9");
  EXPECT_EQ(limit.wait("10.0.9.8").count(), 60) << "the next oldest leaves a minute later";
}

TEST_P(Guesses, TheCapForAllCountsAddressesNotKeys) {
  GuessLimit limit = make();
  // Five wrong keys from each of forty addresses once shut the page for an hour.
  for (int a = 0; a < 40; ++a)
    for (int i = 0; i < 5; ++i) limit.wrong("10.0.2." + std::to_string(a));
  EXPECT_EQ(limit.wait("10.0.9.9").count(), 0);
  // One address guessing on and on stays one address.
  for (int i = 0; i < 300; ++i) {
    limit.wrong("10.0.3.1");
    now_ += limit.wait("10.0.3.1");
  }
  EXPECT_EQ(limit.wait("10.0.9.9").count(), 0);
}

TEST_P(Guesses, AFloodOfNewAddressesNeitherGrowsTheTableNorFreesAnAddressKeptWaiting) {
  GuessLimits limits;
  limits.addresses_kept = 3;
  limits.addresses_per_window = 1'000'000;
  GuessLimit limit = make(limits);
  for (int i = 0; i < 12; ++i) limit.wrong("10.0.0.1");
  const auto kept = limit.wait("10.0.0.1");
  ASSERT_GT(kept.count(), 60);
  for (int i = 0; i < 500; ++i) limit.wrong("192.168.0." + std::to_string(i));
  EXPECT_EQ(limit.wait("10.0.0.1"), kept);
}

TEST_P(Guesses, TwoServicesOnOneStoreShareOneAllowance) {
  auto other_store = open_store();
  ASSERT_TRUE(other_store);
  GuessLimit a = make();
  GuessLimit b = make(*other_store);
  for (int i = 0; i < 5; ++i) a.wrong("10.0.0.1");
  EXPECT_EQ(b.wait("10.0.0.1").count(), 0) << "the sixth key is still looked at";
  b.wrong("10.0.0.1");
  EXPECT_EQ(b.wait("10.0.0.1").count(), 1);
  EXPECT_EQ(a.wait("10.0.0.1").count(), 1);
  a.right("10.0.0.1");
  EXPECT_EQ(b.wait("10.0.0.1").count(), 0) << "a right key on one clears it on all";
}

TEST_P(Guesses, TheCapForAllHoldsAcrossServices) {
  auto other_store = open_store();
  ASSERT_TRUE(other_store);
  GuessLimits limits;
  limits.addresses_per_window = 4;
  GuessLimit a = make(limits);
  GuessLimit b = make(*other_store, limits);
  a.wrong("10.0.4.1");
  a.wrong("10.0.4.2");
  b.wrong("10.0.4.3");
  EXPECT_EQ(a.wait("10.0.9.9").count(), 0);
  now_ += minutes(1);
  b.wrong("10.0.4.4");
  // Until the first wrong key, a minute before the fourth, leaves the hour.
  EXPECT_EQ(a.wait("10.0.9.9").count(), 59 * 60);
  EXPECT_EQ(b.wait("10.0.9.9").count(), 59 * 60);
}

TEST_P(Guesses, ARestartKeepsTheWait) {
  {
    GuessLimit before = make();
    for (int i = 0; i < 9; ++i) before.wrong("10.0.0.1");
    ASSERT_EQ(before.wait("10.0.0.1").count(), 8);
  }
  store_.reset();
  store_ = open_store();
  ASSERT_TRUE(store_);
  now_ += seconds(3);
  GuessLimit after = make();
  EXPECT_EQ(after.wait("10.0.0.1").count(), 5);
  now_ += seconds(5);
  after.wrong("10.0.0.1");
  EXPECT_EQ(after.wait("10.0.0.1").count(), 16) << "the doubling goes on from where it was";
}

TEST_P(Guesses, TheSweepForgetsAddressesIdleForDays) {
  GuessLimit limit = make();
  for (int i = 0; i < 12; ++i) limit.wrong("10.0.5.1");
  now_ += hours(47);
  limit.wrong("10.0.5.2");
  now_ += hours(2);
  store_->forget_old_counts();
  // Counted from the start of time: only the address that guessed a day ago is left.
  EXPECT_EQ(store_->guesses("", 0).guessing, 1);
}

TEST_P(Guesses, OnlyAHashOfTheAddressIsKept) {
  if (GetParam() != StoreKind::Sqlite) GTEST_SKIP() << "this one reads the SQLite file";
  make().wrong("10.0.77.77");
  store_.reset();  // folds the journal into the file
  std::string bytes;
  for (const char* name : {"chat.db", "chat.db-wal"}) {
    std::ifstream in(folder_.path() / name, std::ios::binary);
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find("10.0.77.77"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, Guesses, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         test_support::store_name);

}  // namespace
}  // namespace lumevo::service
