// How the store writes times: in records (RFC 3339, UTC, milliseconds) and in
// file names, where their order is the order of the names.
#pragma once

#include <chrono>
#include <string>

namespace lumevo::records {

std::string rfc3339(std::chrono::system_clock::time_point at);
std::string stamp(std::chrono::system_clock::time_point at);  // 20250131T071500Z

}  // namespace lumevo::records
