// Turning the path of a request address into the text the app protocol looks up.
#pragma once

#include <string>
#include <string_view>

namespace lumevo {

// The path of a request: anything from "?" or "#" on is cut off, one trailing
// "/" is dropped, then "%XX" escapes are decoded; a "%" not followed by two hex
// digits stays as it is. Never fails: invalid UTF-8 is replaced, not refused.
std::string decode_url_path(std::string_view path);

}  // namespace lumevo
