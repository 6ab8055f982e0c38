// Smallest WebP headers that say a size, padded to the length a test needs.
#pragma once

#include <cstdint>
#include <string>

namespace lumevo::testing {

inline void put_le(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

enum class WebpKind { Lossy, Lossless, Extended };

inline std::string webp(WebpKind kind, std::uint32_t width, std::uint32_t height,
                        std::size_t total = 40) {
  std::string s(std::max<std::size_t>(total, 30), '\0');
  s.replace(0, 4, "RIFF");
  put_le(s, 4, static_cast<std::uint32_t>(s.size() - 8), 4);
  s.replace(8, 4, "WEBP");
  switch (kind) {
    case WebpKind::Lossy:
      s.replace(12, 4, "VP8 ");
      s[23] = '\x9d', s[24] = '\x01', s[25] = '\x2a';
      put_le(s, 26, width, 2);
      put_le(s, 28, height, 2);
      break;
    case WebpKind::Lossless:
      s.replace(12, 4, "VP8L");
      s[20] = '\x2f';
      put_le(s, 21, (width - 1) | ((height - 1) << 14), 4);
      break;
    case WebpKind::Extended:
      s.replace(12, 4, "VP8X");
      put_le(s, 24, width - 1, 3);
      put_le(s, 27, height - 1, 3);
      break;
  }
  return s;
}

}  // namespace lumevo::testing
