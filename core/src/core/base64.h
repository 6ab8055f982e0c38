// Base64 (RFC 4648, the standard alphabet with padding): the bodies sent to
// the browser, its pictures, and the keys and signatures of minisign.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumevo {

std::string base64_encode(std::string_view bytes);

// Strict: nothing when the text has a character outside the alphabet, is not
// whole groups of four, pads anywhere but at the end, or leaves bits set past
// its last byte. A signature or key must have exactly one spelling.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace lumevo
