// UTF-8 as the host and the service read it: one strict decoder (no overlong
// forms, no surrogates, nothing above U+10FFFF) under every check, cut and
// count, so text that one part accepts is never refused or garbled by another.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumevo::utf8 {

struct CodePoint {
  char32_t value;
  std::size_t length;  // bytes
};

// The character that starts at byte `at`, or nothing when the bytes there are
// not well-formed UTF-8 (or `at` is past the end).
std::optional<CodePoint> decode(std::string_view text, std::size_t at);

bool valid(std::string_view text);

// The bytes as UTF-8, each invalid part replaced by U+FFFD: one per maximal
// invalid part, as browsers decode.
std::string to_valid(std::string_view bytes);

// Characters as a person counts them. Bytes that are not UTF-8 count one each.
std::size_t count(std::string_view text);

// The first `chars` characters of `text`, never cut inside one.
std::string_view first_chars(std::string_view text, std::size_t chars);

// At most `bytes` bytes of `text`, never cut inside a character.
std::string_view first_bytes(std::string_view text, std::size_t bytes);

}  // namespace lumevo::utf8
