// A time written in UTC with a strftime pattern: the one place the host and
// the service turn a clock reading into the text of a record or a file name.
#pragma once

#include <chrono>
#include <string>

namespace lumevo {

std::string format_utc_time(std::chrono::system_clock::time_point at, const char* pattern);

}  // namespace lumevo
