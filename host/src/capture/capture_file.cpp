/*
 * Turns a capture's record and picture into the bytes of one file and back, and supplies the id,
 * time text and picture size that a record needs. encode_file and open_file are two halves of one
 * layout and must change together. In the same way format_utc writes the time that within_keep
 * later reads through parse_rfc3339. Nothing here opens a file or keeps state between calls, and
 * the parsers answer with an empty optional on bad input.
 */
#include "capture/capture_file.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/utf8.h"

namespace lumevo::capture {
namespace {

constexpr std::size_t kLengthField = 4;
// The furthest byte webp_size reads is at offset 29, so a picture of 30 bytes can be read without
// further range checks.
constexpr std::size_t kMinWebp = 30;

// char may be signed, so each byte goes through uint8_t first; otherwise 0x9C would widen to a
// negative number and spoil the upper bits. The bytes 2C 01 give 0x012C, which is 300. The caller
// must make sure that at + 1 lies inside the view.
std::uint32_t le16(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8);
}

std::uint32_t le24(std::string_view b, std::size_t at) {
  return le16(b, at) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16);
}

std::uint32_t byte_at(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]);
}

// Whole digits only: a sign or a space in a date is not RFC 3339.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // Text that ends too early counts as not a number, so callers may ask for digits past the end.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; parse_rfc3339 tests it first in the same
// condition. February has 29 days in 2000 but 28 in 2100.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

OrderedJson to_json(const Record& record) {
  return OrderedJson{{"id", record.id},         {"at", record.at},       {"width", record.width},
                     {"height", record.height}, {"bytes", record.bytes}, {"page", record.page}};
}

bool id_allowed(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdChars) return false;
  // The ranges are spelled out because isalnum depends on the locale and is undefined for negative
  // char values.
  for (const char c : id) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

Result<std::string> make_id(Clock::time_point now) {
  unsigned char random[9];
  std::size_t got = 0;
  // getrandom may be interrupted by a signal or return fewer bytes than asked, so the loop goes on
  // from `got` until all 9 are there.
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  const std::time_t seconds = Clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // 14 digits and the closing zero take 15 bytes. With the 18 hex digits an id has 32 characters,
  // within the 40 that id_allowed accepts.
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  std::string id = stamp;
  static constexpr char kHex[] = "0123456789abcdef";
  for (const unsigned char b : random) {
    id += kHex[b >> 4];
    id += kHex[b & 15];
  }
  return id;
}

std::string format_utc(Clock::time_point at) {
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch());
  // floor, unlike a plain cast, rounds down before 1970 as well, which keeps the rest in `nanos`
  // from being negative.
  auto secs = std::chrono::floor<std::chrono::seconds>(since);
  long long nanos = (since - secs).count();
  const std::time_t t = static_cast<std::time_t>(secs.count());
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::string out = text;
  if (nanos != 0) {
    char fraction[32];
    // The widest unit that divides evenly is chosen: 250,000,000 ns gives .250 and 250,500,000 ns
    // gives .250500. The zero padding matters, as 5 ms has to be .005 and not .5.
    if (nanos % 1'000'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%03lld", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%06lld", nanos / 1'000);
    } else {
      std::snprintf(fraction, sizeof fraction, ".%09lld", nanos);
    }
    out += fraction;
  }
  return out + "+00:00";
}

std::optional<Clock::time_point> parse_rfc3339(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (text[10] != 'T' && text[10] != 't') return std::nullopt;
  const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The clock's nanoseconds reach only from 1678 to 2262; a capture is never
  // older than the clock's start, and a year past 2200 is a damaged file.
  if (*year < 1970 || *year > 2200) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month))
    return std::nullopt;
  // Second 60 is let through for leap seconds; timegm carries it into the next minute.
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  std::size_t at = 19;
  long long nanos = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    std::size_t count = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits after the ninth are read but dropped, as they are finer than a nanosecond.
      if (count < 9) nanos = nanos * 10 + (text[at] - '0');
      ++count;
      ++at;
    }
    if (count == 0) return std::nullopt;
    // Scales a short fraction up to nanoseconds: .25 is read as 25 with two digits, then
    // multiplied by ten seven times to 250,000,000.
    for (std::size_t i = count; i < 9; ++i) nanos *= 10;
  }
  if (at >= text.size()) return std::nullopt;
  int offset_minutes = 0;
  if (text[at] == 'Z' || text[at] == 'z') {
    ++at;
  } else if (text[at] == '+' || text[at] == '-') {
    const auto oh = digits(text, at + 1, 2), om = digits(text, at + 4, 2);
    if (!oh || !om || at + 3 >= text.size() || text[at + 3] != ':' || *oh > 23 || *om > 59)
      return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted below: 10:00+05:30
    // gives 330 minutes and becomes 04:30 UTC.
    offset_minutes = (*oh * 60 + *om) * (text[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Anything left after the zone makes the whole text invalid.
  if (at != text.size()) return std::nullopt;
  std::tm utc{};
  utc.tm_year = *year - 1900;
  utc.tm_mon = *month - 1;
  utc.tm_mday = *day;
  utc.tm_hour = *hour;
  utc.tm_min = *minute;
  utc.tm_sec = *second;
  // timegm reads the fields as UTC; mktime would apply the computer's own time zone.
  const std::time_t t = timegm(&utc);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::seconds(t) - std::chrono::minutes(offset_minutes) +
      std::chrono::nanoseconds(nanos)));
}

std::optional<PictureSize> webp_size(std::string_view b) {
  if (b.size() < kMinWebp || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WEBP" ||
      b.substr(12, 3) != "VP8")
    return std::nullopt;
  // The fourth letter of the chunk name tells the three layouts apart, and each stores the size in
  // its own place.
  const char kind = b[15];
  if (kind == ' ') {
    // The low 14 bits are the size; the two above them hold a scaling hint and are masked off.
    return PictureSize{le16(b, 26) & 0x3fff, le16(b, 28) & 0x3fff};
  }
  if (kind == 'L') {
    // Both sides are packed into 32 bits, 14 bits each, stored as one less than the real size.
    const std::uint32_t bits =
        byte_at(b, 21) | (byte_at(b, 22) << 8) | (byte_at(b, 23) << 16) | (byte_at(b, 24) << 24);
    return PictureSize{1 + (bits & 0x3fff), 1 + ((bits >> 14) & 0x3fff)};
  }
  if (kind == 'X') {
    // Here too the stored number is one less: 1279 and 799 mean 1280 by 800.
    return PictureSize{1 + le24(b, 24), 1 + le24(b, 27)};
  }
  return std::nullopt;
}

std::string encode_file(const Record& record, std::string_view picture) {
  const std::string json = to_json(record).dump();
  const auto n = static_cast<std::uint32_t>(json.size());
  std::string out;
  out.reserve(kLengthField + json.size() + picture.size());
  // Written byte by byte, lowest first, so the file is the same on any processor. A record of 300
  // bytes starts with 2C 01 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xff);
  out += json;
  out += picture;
  return out;
}

std::optional<Opened> open_file(std::string_view bytes) {
  if (bytes.size() < kLengthField) return std::nullopt;
  const std::uint64_t n = le16(bytes, 0) | (static_cast<std::uint64_t>(le16(bytes, 2)) << 16);
  // Subtracting from the file's size is fine after the check above; it cannot wrap below zero.
  if (n > bytes.size() - kLengthField) return std::nullopt;
  // With exceptions off, text that does not parse gives a discarded value, which the is_object
  // test then turns away.
  const Json j = Json::parse(bytes.substr(kLengthField, n), nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  const auto text = [&](const char* key) { return j.contains(key) && j[key].is_string(); };
  const auto whole = [&](const char* key) {
    // Unsigned is required so that a negative or fractional number in the file is refused and not
    // converted.
    return j.contains(key) && j[key].is_number_unsigned();
  };
  if (!text("id") || !text("at") || !whole("width") || !whole("height") || !whole("bytes"))
    return std::nullopt;
  // The page text may be missing and then reads as empty, but a value of another type makes the
  // record invalid.
  if (j.contains("page") && !j["page"].is_string()) return std::nullopt;
  Opened out;
  out.record.id = j["id"].get<std::string>();
  out.record.at = j["at"].get<std::string>();
  out.record.page = j.value("page", std::string());
  const auto w = j["width"].get<std::uint64_t>(), h = j["height"].get<std::uint64_t>();
  // Checked at 64 bits before the cast, which would otherwise cut 4294967297 down to 1.
  if (w > UINT32_MAX || h > UINT32_MAX) return std::nullopt;
  out.record.width = static_cast<std::uint32_t>(w);
  out.record.height = static_cast<std::uint32_t>(h);
  out.record.bytes = j["bytes"].get<std::uint64_t>();
  out.picture.assign(bytes.substr(kLengthField + n));
  return out;
}

bool within_keep(std::string_view at, Clock::time_point now) {
  const auto when = parse_rfc3339(at);
  // A time that cannot be read counts as too old, so the store deletes such a file as expired.
  if (!when) return false;
  // Age alone decides: a computer whose clock went back (a dead clock battery,
  // a corrected date) sees its newest captures as taken in the future, and
  // they are the teacher's, kept like any other until they are old.
  return *when >= now - std::chrono::days(kKeepDays);
}

std::string cut_page(std::string_view page) {
  return std::string(utf8::first_chars(page, kMaxPageChars));
}

}  // namespace lumevo::capture
