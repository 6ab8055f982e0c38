#include "main/url_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumevo {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  std::string path;
  std::string decoded;
};

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(UrlPath, DecodesEscapesAndDropsOneTrailingSlash) {
  const std::vector<DecodeCase> cases{
      {"/", ""},
      {"", ""},
      {"/launch/", "/launch"},
      {"/a//", "/a/"},
      {"/js/app.js?v=1#top", "/js/app.js"},
      {"/img/caf%C3%A9.png", "/img/caf\xC3\xA9.png"},
      {"/%6a%73/%2E%2E/x", "/js/../x"},
      {"/a%2Fb", "/a/b"},
      {"/100%", "/100%"},
      {"/a%2", "/a%2"},
      {"/a%zz", "/a%zz"},
      {"/a%00b", "/a\0b"s},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(decode_url_path(c.path), c.decoded) << c.path;
}

TEST(UrlPath, InvalidUtf8IsReplacedNotRefused) {
  const std::string r = kReplacement;
  const std::vector<DecodeCase> cases{
      {"/%FF", "/" + r},
      {"/%E2%82", "/" + r},  // a sequence cut short is one replacement
      {"/%E2%82x", "/" + r + "x"},
      {"/%C0%AF", "/" + r + r},                // overlong forms are never valid
      {"/%ED%A0%80", "/" + r + r + r},         // nor are surrogates
      {"/%F4%90%80%80", "/" + r + r + r + r},  // nor anything past U+10FFFF
      {"/%F0%9F%98%80", "/\xF0\x9F\x98\x80"},
      {"/%80abc", "/" + r + "abc"},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(decode_url_path(c.path), c.decoded) << c.path;
}

TEST(UrlPath, ValidTextIsLeftAsItIs) {
  const std::string text =
      "Kumusta, Ma\xC3\xB1"
      "ana! \xE2\x82\xB1"
      "100 \xF0\x9F\x8E\x93";
  EXPECT_EQ(decode_url_path("/" + text), "/" + text);
}

}  // namespace
}  // namespace lumevo
