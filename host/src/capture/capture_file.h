// One kept capture on disk: its record, its id, the WebP picture's size and
// the ".cap" layout (a little-endian length, the record as JSON, the picture).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace lumevo::capture {

inline constexpr int kKeepDays = 30;
inline constexpr std::size_t kMaxPictureBytes = 280'000;
inline constexpr std::size_t kMaxKept = 60;
inline constexpr std::size_t kMaxPageChars = 200;
inline constexpr std::size_t kMaxIdChars = 40;

struct Record {
  std::string id;
  std::string at;  // RFC 3339, UTC, "+00:00"
  std::string page;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytes = 0;
};

using Clock = std::chrono::system_clock;

OrderedJson to_json(const Record& record);

// Whether an id may name a file at all: 1..40 ASCII letters and digits, so no
// path can ever be made of a separator, a dot or a drive.
bool id_allowed(std::string_view id);

// "%Y%m%d%H%M%S" of the local time, then 18 hex digits of 9 random bytes.
Result<std::string> make_id(Clock::time_point now);

// "2026-12-15T04:05:06.25+00:00": the fraction only when not zero, in 3, 6 or 9
// digits, the fewest that are exact.
std::string format_utc(Clock::time_point at);
// Any RFC 3339 time with a "Z" or a numeric offset; nothing when not one.
std::optional<Clock::time_point> parse_rfc3339(std::string_view text);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The size from a WebP's first chunk (VP8, VP8L or VP8X); nothing when the
// bytes are not a WebP picture.
std::optional<PictureSize> webp_size(std::string_view bytes);

// The ".cap" file's bytes for a record and its picture.
std::string encode_file(const Record& record, std::string_view picture);

struct Opened {
  Record record;
  std::string picture;
};
// A ".cap" file's record and picture, or nothing when the layout or the record
// does not hold (too short, a length past the end, JSON that does not parse or
// lacks a field of the right type).
std::optional<Opened> open_file(std::string_view bytes);

// Kept while its time is at most 30 days ago; a time ahead of now (a clock set back) is kept.
bool within_keep(std::string_view at, Clock::time_point now);

// The page text cut to 200 characters (whole UTF-8 sequences).
std::string cut_page(std::string_view page);

}  // namespace lumevo::capture
