#include "guess_limit.h"

#include <algorithm>

namespace lumevo::service {

namespace {

std::chrono::seconds whole_seconds_until(GuessLimit::Clock::time_point until,
                                         GuessLimit::Clock::time_point now) {
  if (until <= now) return std::chrono::seconds(0);
  return std::chrono::ceil<std::chrono::seconds>(until - now);
}

}  // namespace

GuessLimit::GuessLimit(GuessLimits limits, Now now) : limits_(limits), now_(std::move(now)) {}

std::chrono::seconds GuessLimit::wait_for_everyone(Clock::time_point now) const {
  if (limits_.addresses_per_window <= 0) return std::chrono::seconds(0);
  int guessing = 0;
  Clock::time_point first_to_leave = Clock::time_point::max();
  for (const auto& [address, a] : addresses_) {
    if (a.last + limits_.window <= now) continue;
    ++guessing;
    first_to_leave = std::min(first_to_leave, a.last + limits_.window);
  }
  if (guessing < limits_.addresses_per_window) return std::chrono::seconds(0);
  return whole_seconds_until(first_to_leave, now);
}

std::chrono::seconds GuessLimit::wait(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  std::chrono::seconds wait(0);
  if (auto it = addresses_.find(address); it != addresses_.end())
    wait = whole_seconds_until(it->second.until, now);
  return std::max(wait, wait_for_everyone(now));
}

void GuessLimit::wrong(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto now = now_();
  if (addresses_.size() >= limits_.addresses_kept && !addresses_.contains(address)) {
    std::erase_if(addresses_, [&](const auto& entry) {
      return entry.second.until <= now && entry.second.last + limits_.window <= now;
    });
    if (addresses_.size() >= limits_.addresses_kept) {
      // Still full of addresses guessing now: the one whose wait ends first
      // makes room, so a flood of new addresses cannot free one kept waiting.
      auto first =
          std::min_element(addresses_.begin(), addresses_.end(), [](const auto& a, const auto& b) {
            return a.second.until != b.second.until ? a.second.until < b.second.until
                                                    : a.second.last < b.second.last;
          });
      addresses_.erase(first);
    }
  }
  Address& a = addresses_[address];
  // An address quiet for a whole window starts again with its free keys.
  if (a.wrong > 0 && a.last + limits_.window <= now && a.until <= now) a.wrong = 0;
  a.wrong = std::min(a.wrong + 1, 1'000);
  a.last = now;
  const int over = a.wrong - limits_.free_per_address;
  if (over > 0) {
    // 1 s, 2 s, 4 s ... doubled per wrong key past the free ones, never past the ceiling.
    auto delay = limits_.first_wait;
    for (int i = 1; i < over && delay < limits_.longest_wait; ++i) delay *= 2;
    a.until = now + std::min(delay, limits_.longest_wait);
  }
}

void GuessLimit::right(const std::string& address) {
  std::lock_guard lock(mutex_);
  addresses_.erase(address);
}

}  // namespace lumevo::service
