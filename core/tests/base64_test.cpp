#include "core/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumevo {
namespace {

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // RFC 4648, section 10, and bytes that use both of the last two digits.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},
  };
  for (const auto& [bytes, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text), std::optional<std::string>(bytes));
  }
}

TEST(Base64, RefusesEveryOtherSpelling) {
  const char* cases[] = {
      "Zg",        // not whole groups of four
      "Zg=",       // short padding
      "Zh==",      // bits set past the last byte
      "Zm9=",      // the same with one pad
      "Z===",      // three pads
      "Zg==Zm8=",  // padding in the middle
      "Zm 9v",     // a space
      "Zm9v\n",    // a line break
      "Zm-_",      // the URL alphabet
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64_decode(text), std::nullopt);
  }
}

}  // namespace
}  // namespace lumevo
