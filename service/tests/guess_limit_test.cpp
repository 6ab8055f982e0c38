// The limit on guessing the developer's key, on a clock the tests move by hand.
#include "guess_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumevo::service {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

class Guesses : public ::testing::Test {
 protected:
  GuessLimit make(GuessLimits limits = {}) {
    return GuessLimit(limits, [this] { return now_; });
  }
  GuessLimit::Clock::time_point now_ = GuessLimit::Clock::time_point{} + hours(24);
};

TEST_F(Guesses, AnAddressHasFiveFreeWrongKeysThenWaitsTwiceAsLongEachTimeUpToFifteenMinutes) {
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

TEST_F(Guesses, ARightKeyClearsItsAddressAndOtherAddressesAreNotSlowed) {
  GuessLimit limit = make();
  for (int i = 0; i < 8; ++i) limit.wrong("10.0.0.1");
  EXPECT_GT(limit.wait("10.0.0.1").count(), 0);
  EXPECT_EQ(limit.wait("10.0.0.2").count(), 0);
  limit.right("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
  for (int i = 0; i < 5; ++i) limit.wrong("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0) << "free keys again after the right one";
}

TEST_F(Guesses, AnAddressQuietForAWholeHourStartsAgainWithItsFreeKeys) {
  GuessLimit limit = make();
  for (int i = 0; i < 6; ++i) limit.wrong("10.0.0.1");
  now_ += hours(1);
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
  limit.wrong("10.0.0.1");
  EXPECT_EQ(limit.wait("10.0.0.1").count(), 0);
}

TEST_F(Guesses, ManyAddressesTogetherMeetTheCapForAllUntilTheOldestWrongKeyIsAnHourOld) {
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

TEST_F(Guesses, TheCapForAllCountsAddressesNotKeys) {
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

TEST_F(Guesses, AFloodOfNewAddressesNeitherGrowsTheTableNorFreesAnAddressKeptWaiting) {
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

}  // namespace
}  // namespace lumevo::service
