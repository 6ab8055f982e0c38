#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/app_protocol.h"

namespace lumevo {
namespace {

using namespace std::string_literals;

struct TypeCase {
  std::string path;
  std::string bytes;
  std::string type;
};

const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kText = "plain words, no signature";

TEST(ContentType, RecognisedBytesWinOverTheExtension) {
  const std::vector<TypeCase> cases{
      {"img/logo.png", kPng, "image/png"},
      {"img/misnamed.js", kPng, "image/png"},
      {"img/bg.webp", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"sounds/quibo-launch.mp3", "ID3\x04\0\0\0\0\0\0"s, "audio/mpeg"},
      {"sounds/no-tag.mp3", "\xFF\xFB\x90\x64\0\0"s, "audio/mpeg"},
      {"sounds/mpeg2.mp3", "\xFF\xF3\x64\xC4\0\0"s, "audio/mpeg"},
      {"img/photo.jpg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"img/anim.gif", "GIF89a\x01\0\x01\0"s, "image/gif"},
      {"docs/guide.pdf", "%PDF-1.7\n", "application/pdf"},
      {"fonts/a.woff", "wOFF\0\x01\0\0"s, "font/woff"},
      {"fonts/a.woff2", "wOF2\0\x01\0\0"s, "font/woff2"},
      {"media/clip.bin",
       "\0\0\0\x18"
       "ftypisom\0\0\0\0"s,
       "video/mp4"},
      {"sounds/a.ogg", "OggS\0\x02"s, "audio/ogg"},
      {"sounds/a.wav", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
      {"favicon.ico", "\0\0\x01\0\x01\0\x10\x10"s, "image/vnd.microsoft.icon"},
      {"lessons.zip", "PK\x03\x04\x14\0"s, "application/zip"},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.path;
}

TEST(ContentType, SvgIsNeverJudgedByItsBytes) {
  EXPECT_EQ(content_type_for("img/icons.svg", kPng), "image/svg+xml");
  EXPECT_EQ(content_type_for("img/ICONS.SVG", "ID3 looks like a sound"), "image/svg+xml");
}

TEST(ContentType, UnrecognisedBytesAreTypedByTheExtensionAndAnUnknownOneIsNeverAPage) {
  const std::vector<TypeCase> cases{
      {"index.html", kText, "text/html"},
      {"js/app.js", kText, "text/javascript"},
      {"js/module.mjs", kText, "text/javascript"},
      {"css/app.css", kText, "text/css"},
      {"data/topics.json", kText, "application/json"},
      {"data/school.jsonld", kText, "application/ld+json"},
      {"data/marks.csv", kText, "text/csv"},
      {"favicon.ico", kText, "image/vnd.microsoft.icon"},
      {"js/vendor/three.LICENSE.txt", kText, "text/plain"},
      {"docs/letter.rtf", kText, "application/rtf"},
      {"media/empty.mp4", "", "video/mp4"},
      {"JS/APP.JS", kText, "text/javascript"},
      {"launch", kText, "application/octet-stream"},
      {"files/archive.v2/readme", kText, "application/octet-stream"},
      {"notes.md", "<script>alert(1)</script>", "application/octet-stream"},
      {"subjects/fbo/docs/menu.HTM", "<html><script>", "application/octet-stream"},
      {"subjects/fbo/docs/trailing.", kText, "application/octet-stream"},
      {"BMW.txt", "BMW cars are fast", "text/plain"},
      {"frames.txt", "\xFF\xFF\xFF not a frame"s, "text/plain"},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(content_type_for(c.path, c.bytes), c.type) << c.path;
}

}  // namespace
}  // namespace lumevo
