// SHA-256 as the store names and checks files: 64 lower-case hex digits.
#pragma once

#include <string>
#include <string_view>

namespace lumevo {

std::string sha256_hex(std::string_view bytes);

}  // namespace lumevo
