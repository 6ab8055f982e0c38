#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lumevo::utf8 {
namespace {

TEST(Utf8, AcceptsWellFormedTextAndRefusesEveryIllFormedKind) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Paano mag-print?", true},
      {"Se\xC3\xB1or \xE2\x82\xB1"
       "50 \xF0\x9F\x98\x80",
       true},                      // ñ, the peso sign, an emoji
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last
      {"hello\xFF\xFE", false},
      {"\xC0\xAF", false},          // "/" written long
      {"\xE0\x80\xAF", false},      // the same, in three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE2\x82", false},          // cut short at the end
      {"\xE2\x82 x", false},        // cut short inside
      {"\x80", false},              // a continuation with no lead
  };
  for (const auto& c : cases) EXPECT_EQ(valid(c.text), c.valid) << c.text;
}

TEST(Utf8, DecodesTheCodePointAndItsLength) {
  const std::string text = "a\xC3\xB1\xE2\x82\xB1\xF0\x9F\x98\x80";
  const char32_t values[] = {U'a', U'\u00F1', U'\u20B1', U'\U0001F600'};
  std::size_t at = 0;
  for (char32_t expected : values) {
    const auto c = decode(text, at);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value, expected);
    at += c->length;
  }
  EXPECT_EQ(at, text.size());
  EXPECT_FALSE(decode(text, at));
}

TEST(Utf8, ReplacesEachMaximalInvalidPartWithOneReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(to_valid("ok"), "ok");
  EXPECT_EQ(to_valid("hello\xFF\xFE"), "hello" + r + r);
  EXPECT_EQ(to_valid("\xE2\x82x"), r + "x");  // one for the broken pair, as browsers do
  EXPECT_EQ(to_valid("\xED\xA0\x80"), r + r + r);
}

TEST(Utf8, CountsAndCutsBetweenCharactersNeverInsideOne) {
  const std::string text = "Se\xC3\xB1or \xE2\x82\xB1";  // "Señor ₱": 7 characters, 10 bytes
  EXPECT_EQ(count(text), 7u);
  EXPECT_EQ(first_chars(text, 3), "Se\xC3\xB1");
  EXPECT_EQ(first_chars(text, 99), text);
  EXPECT_EQ(first_bytes(text, 3), "Se");  // the ñ's second byte would be cut off
  EXPECT_EQ(first_bytes(text, 4), "Se\xC3\xB1");
  EXPECT_EQ(first_bytes(text, 9), "Se\xC3\xB1or ");
  EXPECT_EQ(first_bytes(text, 10), text);
  EXPECT_EQ(count("\xFF\xFE"), 2u);
}

}  // namespace
}  // namespace lumevo::utf8
