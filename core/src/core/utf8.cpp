#include "core/utf8.h"

#include <cstdint>

namespace lumevo::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::uint8_t byte_at(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Follows the table of well-formed byte sequences: the second byte's range
// depends on the lead, which is what rules out overlongs, surrogates and code
// points past U+10FFFF. `broken` is how many bytes the maximal invalid part
// holds when the sequence is not well-formed.
std::optional<CodePoint> decode_at(std::string_view s, std::size_t i, std::size_t& broken) {
  broken = 1;
  if (i >= s.size()) return std::nullopt;
  const std::uint8_t lead = byte_at(s, i);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= s.size()) return std::nullopt;
    const std::uint8_t next = byte_at(s, i + k);
    const bool ok = k == 1 ? (next >= low && next <= high) : continuation(next);
    if (!ok) return std::nullopt;
    broken = k + 1;
    value = (value << 6) | (next & 0x3F);
  }
  return CodePoint{value, length};
}

// Where the character that holds byte `at` starts: a cut there keeps it whole.
std::size_t boundary_at_or_before(std::string_view text, std::size_t at) {
  while (at > 0 && at < text.size() && continuation(byte_at(text, at))) --at;
  return at;
}

}  // namespace

std::optional<CodePoint> decode(std::string_view text, std::size_t at) {
  std::size_t broken = 0;
  return decode_at(text, at, broken);
}

bool valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = decode(text, i);
    if (!c) return false;
    i += c->length;
  }
  return true;
}

std::string to_valid(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t broken = 1;
    if (const auto c = decode_at(bytes, i, broken)) {
      out.append(bytes.substr(i, c->length));
      i += c->length;
    } else {
      out.append(kReplacement);
      i += broken;
    }
  }
  return out;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) {
    const auto c = decode(text, i);
    i += c ? c->length : 1;
  }
  return n;
}

std::string_view first_chars(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
    const auto c = decode(text, i);
    i += c ? c->length : 1;
  }
  return text.substr(0, i);
}

std::string_view first_bytes(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  return text.substr(0, boundary_at_or_before(text, bytes));
}

}  // namespace lumevo::utf8
