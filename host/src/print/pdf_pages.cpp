#include "print/pdf_pages.h"

#include <malloc.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace lumevo::print {
namespace {

// poppler prints its complaints about a damaged PDF on standard error; the
// failure reaches the page as an answer instead.
//
// A page picture needs several fresh megabytes (poppler's bitmap, the rows,
// zlib's window). glibc hands blocks that large straight back to the system
// when freed, so every picture paid again for touching new pages: more than
// half its time. Blocks up to 64 MB stay in the heap for the next picture.
void prepare_poppler() {
  static std::once_flag once;
  std::call_once(once, [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
  });
}

std::unique_ptr<poppler::document> open_pdf(std::string_view pdf) {
  prepare_poppler();
  if (pdf.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  if (doc && doc->is_locked()) return nullptr;
  return doc;
}

bool turned(const poppler::page& page) {
  const auto o = page.orientation();
  return o == poppler::page::landscape || o == poppler::page::seascape;
}

void put_u32(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void put_chunk(std::string& out, const char* type, const unsigned char* data, std::size_t size) {
  put_u32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.append(type, 4);
  if (size > 0) out.append(reinterpret_cast<const char*>(data), size);
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), size + 4);
  put_u32(out, static_cast<std::uint32_t>(crc));
}

constexpr unsigned char kGrey = 0;  // PNG colour types
constexpr unsigned char kRgb = 2;

// Rows already prefixed with their filter byte, packed as one PNG. zlib at
// its fastest with run-length matching: a page is mostly runs of white, and
// the picture goes straight to the page beside, so speed beats size.
std::string pack_png(const std::vector<unsigned char>& rows, int width, int height,
                     unsigned char colour_type) {
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE);
  std::vector<unsigned char> packed(deflateBound(&z, rows.size()));
  z.next_in = const_cast<unsigned char*>(rows.data());
  z.avail_in = static_cast<uInt>(rows.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  const std::size_t packed_size = packed.size() - z.avail_out;
  deflateEnd(&z);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(packed_size + 64);
  unsigned char header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per sample
  header[9] = colour_type;
  put_chunk(png, "IHDR", header, sizeof header);
  put_chunk(png, "IDAT", packed.data(), packed_size);
  put_chunk(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace

std::uint32_t count_pdf_pages(std::string_view pdf) {
  constexpr std::string_view kCount = "/Count";
  std::uint32_t largest = 0;
  for (std::size_t at = pdf.find(kCount); at != std::string_view::npos;
       at = pdf.find(kCount, at + kCount.size())) {
    std::size_t i = at + kCount.size();
    while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\t' || pdf[i] == '\r' || pdf[i] == '\n' ||
                              pdf[i] == '\f' || pdf[i] == '\v'))
      ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9'; ++i, ++digits) {
      value = value * 10 + static_cast<unsigned>(pdf[i] - '0');
      if (value > std::numeric_limits<std::uint32_t>::max()) break;
    }
    if (digits == 0 || value > std::numeric_limits<std::uint32_t>::max()) continue;
    largest = std::max(largest, static_cast<std::uint32_t>(value));
  }
  return largest;
}

Result<PdfSummary> summarize_pdf(std::string_view pdf) {
  auto doc = open_pdf(pdf);
  if (!doc) return make_error("the PDF could not be read");
  PdfSummary summary;
  summary.pages = doc->pages();
  if (summary.pages < 1) return make_error("the PDF has no pages");
  std::unique_ptr<poppler::page> first(doc->create_page(0));
  if (!first) return make_error("the first page could not be read");
  const poppler::rectf box = first->page_rect();
  summary.width = turned(*first) ? box.height() : box.width();
  summary.height = turned(*first) ? box.width() : box.height();
  return summary;
}

Result<std::string> draw_pdf_page(std::string_view pdf, int page_number, int width) {
  auto doc = open_pdf(pdf);
  if (!doc) return make_error("the PDF could not be read");
  if (page_number < 1 || page_number > doc->pages())
    return make_error("the PDF has " + std::to_string(doc->pages()) + " pages and no page " +
                      std::to_string(page_number));
  std::unique_ptr<poppler::page> page(doc->create_page(page_number - 1));
  if (!page) return make_error("page " + std::to_string(page_number) + " could not be read");
  const poppler::rectf box = page->page_rect();
  const double shown_width = turned(*page) ? box.height() : box.width();
  if (!(shown_width > 0)) return make_error("the page has no width");

  poppler::page_renderer renderer;
  renderer.set_render_hints(poppler::page_renderer::antialiasing |
                            poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_bgr24);
  const double dpi = 72.0 * width / shown_width;
  poppler::image picture = renderer.render_page(page.get(), dpi, dpi);
  if (!picture.is_valid() || picture.width() < 1 || picture.height() < 1)
    return make_error("the renderer made no picture");

  // Rounding the resolution can leave the picture a pixel off the width asked.
  const int out_width = std::min(width, picture.width());
  const int height = picture.height();
  const auto* pixels = reinterpret_cast<const unsigned char*>(picture.const_data());
  const auto row_of = [&](int y) {
    return pixels + static_cast<std::ptrdiff_t>(y) * picture.bytes_per_row();
  };

  // Most handouts are black on white: such a page goes out as grey, a third
  // of the bytes to pack and send. The first coloured pixel ends the attempt.
  std::vector<unsigned char> rows(static_cast<std::size_t>(out_width + 1) * height);
  bool grey = true;
  for (int y = 0; y < height && grey; ++y) {
    const unsigned char* in = row_of(y);
    unsigned char* out = rows.data() + static_cast<std::size_t>(y) * (out_width + 1);
    out[0] = 0;  // no filter
    for (int x = 0; x < out_width; ++x, in += 3) {
      if (in[0] != in[1] || in[1] != in[2]) {
        grey = false;
        break;
      }
      out[1 + x] = in[0];
    }
  }
  if (grey) return pack_png(rows, out_width, height, kGrey);

  rows.resize(static_cast<std::size_t>(out_width * 3 + 1) * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char* in = row_of(y);
    unsigned char* out = rows.data() + static_cast<std::size_t>(y) * (out_width * 3 + 1);
    out[0] = 0;
    for (int x = 0; x < out_width; ++x) {  // BGR to RGB
      out[1 + 3 * x] = in[3 * x + 2];
      out[2 + 3 * x] = in[3 * x + 1];
      out[3 + 3 * x] = in[3 * x];
    }
  }
  return pack_png(rows, out_width, height, kRgb);
}

std::string encode_png(const unsigned char* rgb, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  std::vector<unsigned char> rows((stride + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    unsigned char* out = rows.data() + static_cast<std::size_t>(y) * (stride + 1);
    out[0] = 0;
    std::copy(rgb + y * stride, rgb + (y + 1) * stride, out + 1);
  }
  return pack_png(rows, width, height, kRgb);
}

}  // namespace lumevo::print
