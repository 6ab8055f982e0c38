/*
 * Formats a clock reading in UTC through strftime; a result longer than 63 characters comes back
 * as an empty string.
 */
#include "core/utc_time.h"

#include <ctime>

namespace lumevo {

std::string format_utc_time(std::chrono::system_clock::time_point at, const char* pattern) {
  const std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, pattern, &utc);
  return std::string(text, n);
}

}  // namespace lumevo
