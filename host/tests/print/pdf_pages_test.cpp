#include "print/pdf_pages.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>
#include <vector>

#include "pdf_fixture.h"

namespace lumevo::print {
namespace {

using testing::kA4;
using testing::make_pdf;

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// A PNG read back far enough to trust it: signature, size, and pixels that
// inflate to exactly one filtered row per line.
struct Png {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;                 // 1 grey, 3 RGB
  std::vector<unsigned char> rows;  // filter byte + pixels per line

  // One sample of an unfiltered picture.
  unsigned char at(std::uint32_t x, std::uint32_t y, int channel = 0) const {
    const std::size_t line = y * (width * channels + 1);
    EXPECT_EQ(rows[line], 0) << "row " << y << " is filtered";
    return rows[line + 1 + x * channels + channel];
  }
};

Png read_png(const std::string& png) {
  Png out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  out.width = big_endian(png, 16);
  out.height = big_endian(png, 20);
  out.channels = png[25] == 0 ? 1 : 3;
  EXPECT_EQ(png[24], 8) << "bits per sample";
  std::string idat;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const auto length = big_endian(png, at);
    if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, length);
    at += 12 + length;
  }
  out.rows.resize((out.width * out.channels + 1) * out.height);
  uLongf size = out.rows.size();
  EXPECT_EQ(
      uncompress(out.rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
      Z_OK);
  EXPECT_EQ(size, out.rows.size());
  return out;
}

TEST(PdfPages, CountTakesTheLargestCountInTheText) {
  struct Case {
    const char* text;
    std::uint32_t pages;
  };
  const Case cases[] = {
      {"", 0},
      {"<< /Type /Pages /Count 3 >> << /Type /Pages /Count 12 >>", 12},
      {"/Count\n\t 7 /Count 2", 7},
      {"/Count /Count x /Count", 0},  // no digits after it
      {"/Count 4294967295", 4294967295u},
      {"/Count 4294967296 /Count 5", 5},  // too big for 32 bits: ignored
      {"/Count 99999999999999999999 /Count 6", 6},
      {"\xff\xfe/Count 9\x80", 9},  // not UTF-8 around it
      {"/Counts 4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(count_pdf_pages(c.text), c.pages);
  }
  EXPECT_EQ(count_pdf_pages(make_pdf({kA4, kA4, kA4})), 3u);
}

TEST(PdfPages, SummaryGivesPageCountAndFirstPageInPoints) {
  auto one = summarize_pdf(make_pdf({kA4}));
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(one->pages, 1);
  EXPECT_NEAR(one->width, 595.3, 0.1);
  EXPECT_NEAR(one->height, 841.9, 0.1);

  auto turned = summarize_pdf(make_pdf({{841.89, 595.28}, kA4}));
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->pages, 2);
  EXPECT_GT(turned->width, turned->height);

  auto broken = summarize_pdf("this is not a PDF");
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().message.empty());
}

TEST(PdfPages, PageIsDrawnAtTheWidthAskedWithTheInkWhereItIs) {
  const std::string pdf = make_pdf({kA4, {841.89, 595.28}});
  auto png = draw_pdf_page(pdf, 1, 600);
  ASSERT_TRUE(png) << png.error().message;
  Png picture = read_png(*png);
  EXPECT_EQ(picture.width, 600u);
  EXPECT_NEAR(picture.height, 600 * 841.89 / 595.28, 1.5);
  // Black on white goes out as grey: the bar across the top, white below it.
  EXPECT_EQ(picture.channels, 1);
  EXPECT_EQ(picture.at(300, 5), 0);
  EXPECT_EQ(picture.at(300, picture.height / 2), 255);

  auto wide = draw_pdf_page(pdf, 2, 1000);
  ASSERT_TRUE(wide);
  Png landscape = read_png(*wide);
  EXPECT_EQ(landscape.width, 1000u);
  EXPECT_LT(landscape.height, landscape.width);
}

TEST(PdfPages, ColouredPageKeepsItsColours) {
  auto png = draw_pdf_page(make_pdf({kA4}, "1 0 0"), 1, 400);
  ASSERT_TRUE(png) << png.error().message;
  Png picture = read_png(*png);
  ASSERT_EQ(picture.channels, 3);
  EXPECT_EQ(picture.at(200, 5, 0), 255);
  EXPECT_EQ(picture.at(200, 5, 1), 0);
  EXPECT_EQ(picture.at(200, 5, 2), 0);
  EXPECT_EQ(picture.at(200, picture.height / 2, 1), 255);
}

TEST(PdfPages, PagePastTheEndAndBrokenBytesSayWhy) {
  const std::string pdf = make_pdf({kA4, kA4});
  auto past = draw_pdf_page(pdf, 3, 400);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error().message, "the PDF has 2 pages and no page 3");
  auto broken = draw_pdf_page("%PDF-1.4 nothing else", 1, 400);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "the PDF could not be read");
}

TEST(PdfPages, SeveralPagesAreDrawnAtOnceFromTheSameBytes) {
  const std::string pdf = make_pdf({kA4, kA4, kA4, kA4});
  std::vector<std::string> pictures(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      auto png = draw_pdf_page(pdf, 1 + i % 4, 300);
      if (png) pictures[i] = *png;
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& picture : pictures) {
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(read_png(picture).width, 300u);
  }
}

TEST(PdfPages, PngHoldsThePixelsGiven) {
  // 2x2: red, green / blue, white.
  const unsigned char rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  Png png = read_png(encode_png(rgb, 2, 2));
  ASSERT_EQ(png.width, 2u);
  ASSERT_EQ(png.height, 2u);
  ASSERT_EQ(png.channels, 3);
  std::vector<unsigned char> pixels;
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 2; ++x)
      for (int c = 0; c < 3; ++c) pixels.push_back(png.at(x, y, c));
  EXPECT_EQ(pixels, std::vector<unsigned char>(rgb, rgb + 12));
}

}  // namespace
}  // namespace lumevo::print
