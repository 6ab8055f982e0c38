// Content types of the app protocol: the bytes' signature first, then the
// requested path's extension.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "main/app_protocol.h"

namespace lumevo {

namespace {

bool starts_with_bytes(std::string_view bytes, std::size_t offset, std::string_view signature) {
  return bytes.size() >= offset + signature.size() &&
         bytes.compare(offset, signature.size(), signature) == 0;
}

std::uint8_t at(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

std::uint32_t little_endian32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(at(bytes, offset)) |
         static_cast<std::uint32_t>(at(bytes, offset + 1)) << 8 |
         static_cast<std::uint32_t>(at(bytes, offset + 2)) << 16 |
         static_cast<std::uint32_t>(at(bytes, offset + 3)) << 24;
}

// An MPEG audio frame header: eleven sync bits, a real version and layer III.
bool mp3_frame(std::string_view bytes) {
  if (bytes.size() < 3 || at(bytes, 0) != 0xFF || (at(bytes, 1) & 0xE0) != 0xE0) return false;
  const int version = (at(bytes, 1) >> 3) & 0x03;
  const int layer = (at(bytes, 1) >> 1) & 0x03;
  const int bitrate = at(bytes, 2) >> 4;
  return version != 0x01 && layer == 0x01 && bitrate != 0x0F;
}

// "BM" alone starts too many texts; a bitmap also has zero reserved bytes and
// one of the known info-header sizes.
bool bitmap(std::string_view bytes) {
  if (bytes.size() < 18 || !starts_with_bytes(bytes, 0, "BM")) return false;
  if (little_endian32(bytes, 6) != 0) return false;
  const std::uint32_t info = little_endian32(bytes, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 108 || info == 124;
}

std::string_view iso_media(std::string_view bytes) {
  if (!starts_with_bytes(bytes, 4, "ftyp") || bytes.size() < 12) return {};
  const std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  return "video/mp4";
}

std::string_view by_signature(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(bytes, 0, "RIFF") && bytes.size() >= 12) {
    if (starts_with_bytes(bytes, 8, "WEBP")) return "image/webp";
    if (starts_with_bytes(bytes, 8, "WAVE")) return "audio/wav";
    if (starts_with_bytes(bytes, 8, "AVI ")) return "video/x-msvideo";
  }
  if (starts_with_bytes(bytes, 0, "ID3") || mp3_frame(bytes)) return "audio/mpeg";
  if (starts_with_bytes(bytes, 0, "\xFF\xD8\xFF"sv)) return "image/jpeg";
  if (starts_with_bytes(bytes, 0, "GIF87a") || starts_with_bytes(bytes, 0, "GIF89a")) {
    return "image/gif";
  }
  if (starts_with_bytes(bytes, 0, "%PDF-")) return "application/pdf";
  if (starts_with_bytes(bytes, 0, "wOFF")) return "font/woff";
  if (starts_with_bytes(bytes, 0, "wOF2")) return "font/woff2";
  if (starts_with_bytes(bytes, 0, "OTTO")) return "font/otf";
  if (starts_with_bytes(bytes, 0, "\x00\x01\x00\x00\x00"sv)) return "font/ttf";
  if (std::string_view type = iso_media(bytes); !type.empty()) return type;
  if (starts_with_bytes(bytes, 0, "OggS")) return "audio/ogg";
  if (starts_with_bytes(bytes, 0, "fLaC")) return "audio/flac";
  if (starts_with_bytes(bytes, 0, "\x1A\x45\xDF\xA3"sv)) {
    return bytes.substr(0, 64).find("webm") != std::string_view::npos ? "video/webm"
                                                                      : "video/x-matroska";
  }
  if (starts_with_bytes(bytes, 0, "\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (starts_with_bytes(bytes, 0, "II*\x00"sv) || starts_with_bytes(bytes, 0, "MM\x00*"sv)) {
    return "image/tiff";
  }
  if (bitmap(bytes)) return "image/bmp";
  if (starts_with_bytes(bytes, 0,
                        "\x00"
                        "asm"sv))
    return "application/wasm";
  if (starts_with_bytes(bytes, 0, "PK\x03\x04"sv)) return "application/zip";
  if (starts_with_bytes(bytes, 0, "\x1F\x8B")) return "application/gzip";
  return {};
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<ExtensionType, 12> kExtensionTypes{{
    {"html", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"csv", "text/csv"},
    {"ico", "image/vnd.microsoft.icon"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
    {"rtf", "application/rtf"},
    {"mp4", "video/mp4"},
}};

// A file of a kind not listed is sent as bytes: taken for a page, a lesson
// file could run script in the application's origin.
constexpr std::string_view kDefaultType = "application/octet-stream";

std::string extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

std::string content_type_for(std::string_view path, std::string_view bytes) {
  const std::string ext = extension_of(path);
  // SVG is markup: its type comes from its name even when its first bytes
  // happen to look like a binary format's.
  if (ext != "svg") {
    if (std::string_view type = by_signature(bytes); !type.empty()) return std::string(type);
  }
  for (const ExtensionType& entry : kExtensionTypes) {
    if (entry.extension == ext) return std::string(entry.type);
  }
  return std::string(kDefaultType);
}

}  // namespace lumevo
