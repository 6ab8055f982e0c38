// Slows down anyone guessing the developer's key. Each address may give a few
// wrong keys; after that it waits before its next key is even looked at, the
// wait doubling with each further wrong key up to a ceiling. Across all
// addresses, the addresses that gave a wrong key are capped per window, so
// many addresses guessing together get no further than a few: the cap counts
// addresses, not keys, so a handful of mistyping addresses never shut the
// page for everyone. A right key clears its address.
//
// The count is kept in the chat store, by a hash of the address: every
// service on one store shares one allowance, and a restart forgets nothing.
// Behind a proxy every request has the proxy's address: the proxy then shares
// one allowance, which still bounds the guesses.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "chat_store.h"

namespace lumevo::service {

struct GuessLimits {
  int free_per_address = 5;
  std::chrono::seconds first_wait{1};
  std::chrono::seconds longest_wait{15 * 60};
  int addresses_per_window = 100;  // distinct addresses with a wrong key, across all
  std::chrono::seconds window{60 * 60};
  std::size_t addresses_kept = 10'000;  // the table's bound; idle addresses go first
};

class GuessLimit {
 public:
  // The wall clock: services on several machines compare their times.
  using Clock = ChatClock;
  using Now = std::function<Clock::time_point()>;

  explicit GuessLimit(
      ChatStore& store, GuessLimits limits = {}, Now now = [] { return Clock::now(); });

  // How long the address must wait before a key it gives is compared at all;
  // zero when it may try now. Whole seconds, rounded up.
  std::chrono::seconds wait(const std::string& address);
  void wrong(const std::string& address);
  void right(const std::string& address);

 private:
  ChatStore& store_;
  GuessLimits limits_;
  Now now_;
};

}  // namespace lumevo::service
