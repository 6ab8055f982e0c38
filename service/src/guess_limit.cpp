#include "guess_limit.h"

#include <algorithm>

#include "core/log.h"
#include "core/sha256.h"

namespace lumevo::service {

namespace {

std::int64_t ms_of(GuessLimit::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::int64_t ms_of(std::chrono::seconds s) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(s).count();
}

std::chrono::seconds whole_seconds_until(std::int64_t until_ms, std::int64_t now_ms) {
  if (until_ms <= now_ms) return std::chrono::seconds(0);
  return std::chrono::ceil<std::chrono::seconds>(std::chrono::milliseconds(until_ms - now_ms));
}

// Only a hash is kept, as for the other limits by address.
std::string key_of(const std::string& address) {
  return sha256_hex("lumevo-guess-address:" + address);
}

}  // namespace

GuessLimit::GuessLimit(ChatStore& store, GuessLimits limits, Now now)
    : store_(store), limits_(limits), now_(std::move(now)) {}

std::chrono::seconds GuessLimit::wait(const std::string& address) {
  const std::int64_t now = ms_of(now_());
  const std::int64_t window = ms_of(limits_.window);
  const GuessView view = store_.guesses(key_of(address), now - window);
  std::chrono::seconds wait(0);
  if (view.address) wait = whole_seconds_until(view.address->until_ms, now);
  // When the cap across addresses is met, everyone waits until one leaves it.
  if (limits_.addresses_per_window > 0 && view.guessing >= limits_.addresses_per_window)
    wait = std::max(wait, whole_seconds_until(view.oldest_last_ms + window, now));
  return wait;
}

void GuessLimit::wrong(const std::string& address) {
  const std::int64_t now = ms_of(now_());
  const std::int64_t window = ms_of(limits_.window);
  const auto counted =
      store_.wrong_guess(key_of(address), now, now - window,
                         static_cast<std::int64_t>(limits_.addresses_kept), [&](GuessRecord a) {
                           // An address quiet for a whole window starts again with its free keys.
                           if (a.wrong > 0 && a.last_ms + window <= now && a.until_ms <= now)
                             a.wrong = 0;
                           a.wrong = std::min(a.wrong + 1, 1'000);
                           a.last_ms = now;
                           const int over = a.wrong - limits_.free_per_address;
                           if (over > 0) {
                             // 1 s, 2 s, 4 s ... doubled per wrong key past the free ones, never
                             // past the ceiling.
                             auto delay = limits_.first_wait;
                             for (int i = 1; i < over && delay < limits_.longest_wait; ++i)
                               delay *= 2;
                             a.until_ms = now + ms_of(std::min(delay, limits_.longest_wait));
                           }
                           return a;
                         });
  if (!counted) log::error("chat", "count a wrong key: " + counted.error().message);
}

void GuessLimit::right(const std::string& address) { store_.forget_guesses(key_of(address)); }

}  // namespace lumevo::service
