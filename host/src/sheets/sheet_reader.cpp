#include "sheets/sheet_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "print/pdf_pages.h"
#include "sheets/sheet_qr.h"

namespace lumevo::sheets {
namespace {

// Straightened pages are measured at 3 pixels to the point: a bubble is then
// about 40 pixels across, plenty to tell a shaded one from a blank one.
constexpr double kScale = 3.0;
// Corner squares are looked for in a copy this many pixels on its longer side.
constexpr double kFindSide = 1000.0;
// Above this many pixels a JPEG is decoded at half size straight from its DCT
// blocks: a 12 MP photo still gives the page about 5 pixels to the point.
constexpr long kHalfDecode = 6'000'000;
// A bubble counts as shaded at 45 % of the way from a blank bubble to the
// printed black of the corner squares; from 12 % it is a mark to look at.
constexpr double kShaded = 0.45, kFaint = 0.12;
// A scanned page is drawn this many pixels wide: about 200 dpi on A4, 3 pixels
// to the point, as much as the reader measures at.
constexpr int kPdfWidth = 1700;

constexpr std::string_view kNoSheet =
    "No answer sheet was found in this picture. Take the photo again with the whole sheet in it.";
constexpr std::string_view kNoCorners =
    "A corner square of the sheet could not be found. Lay the sheet flat with its four black "
    "squares in the photo, and take it again.";
constexpr std::string_view kNoCode =
    "The code at the top of the sheet could not be read. Take the photo again in good light, "
    "without a shadow or a fold over the code.";
constexpr std::string_view kNotOurs = "This is not a Lumevo answer sheet.";

std::uint32_t be32(std::string_view b, size_t at) {
  auto u = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}
unsigned be16(std::string_view b, size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 8 |
         static_cast<unsigned char>(b[at + 1]);
}

std::optional<ImageInfo> jpeg_info(std::string_view b) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) return std::nullopt;
    unsigned marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) { ++at; continue; }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { at += 2; continue; }
    unsigned length = be16(b, at + 2);
    if (length < 2) return std::nullopt;
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      return ImageInfo{"image/jpeg", static_cast<int>(be16(b, at + 7)), static_cast<int>(be16(b, at + 5))};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

struct Corner {
  cv::Point2d centre;
  double area = 0;
};

// Solid, nearly square, dark shapes: the corner squares, and little else on a
// sheet (a shaded bubble is round, the code's finder squares are rings).
std::vector<Corner> corner_candidates(const cv::Mat& small) {
  int block = static_cast<int>(std::max(small.cols, small.rows) * 0.05) | 1;
  cv::Mat dark;
  cv::adaptiveThreshold(small, dark, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, block, 25);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(dark, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  double longest = std::max(small.cols, small.rows);
  std::vector<Corner> found;
  for (const auto& c : contours) {
    double area = cv::contourArea(c);
    if (area < 36) continue;
    auto box = cv::minAreaRect(c);
    double lo = std::min(box.size.width, box.size.height), hi = std::max(box.size.width, box.size.height);
    if (hi > longest * 0.08 || lo < 0.6 * hi || area < 0.85 * lo * hi) continue;
    cv::Rect r = cv::boundingRect(c) & cv::Rect(0, 0, dark.cols, dark.rows);
    cv::Mat mask = cv::Mat::zeros(r.size(), CV_8U);
    cv::drawContours(mask, std::vector<std::vector<cv::Point>>{c}, 0, 255, cv::FILLED, cv::LINE_8, cv::noArray(), 0,
                     -r.tl());
    int inside = cv::countNonZero(mask);
    cv::Mat both;
    cv::bitwise_and(mask, dark(r), both);
    if (inside == 0 || cv::countNonZero(both) < 0.85 * inside) continue;
    auto m = cv::moments(c);
    if (m.m00 <= 0) continue;
    found.push_back({{m.m10 / m.m00, m.m01 / m.m00}, area});
  }
  return found;
}

double quad_area(const std::array<cv::Point2d, 4>& q) {
  double s = 0;
  for (int i = 0; i < 4; ++i) s += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
  return std::abs(s) / 2;
}

// Four candidates in clockwise order, the first starting a short side, or
// nothing when no four of them make a sheet's shape.
std::optional<std::array<cv::Point2d, 4>> pick_corners(std::vector<Corner> found, double aspect) {
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.area > b.area; });
  if (found.size() > 9) found.resize(9);
  std::optional<std::array<cv::Point2d, 4>> best;
  double best_area = 0;
  int n = static_cast<int>(found.size());
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c)
        for (int d = c + 1; d < n; ++d) {
          std::array<Corner, 4> four{found[a], found[b], found[c], found[d]};
          double big = 0, tiny = 1e18;
          for (auto& f : four) big = std::max(big, f.area), tiny = std::min(tiny, f.area);
          if (big > 3 * tiny) continue;
          cv::Point2d mid;
          for (auto& f : four) mid += f.centre * 0.25;
          std::sort(four.begin(), four.end(), [&](auto& p, auto& q) {
            return std::atan2(p.centre.y - mid.y, p.centre.x - mid.x) <
                   std::atan2(q.centre.y - mid.y, q.centre.x - mid.x);
          });
          std::array<cv::Point2d, 4> q{four[0].centre, four[1].centre, four[2].centre, four[3].centre};
          std::vector<cv::Point2f> poly(q.begin(), q.end());
          if (!cv::isContourConvex(poly)) continue;
          std::array<double, 4> side;
          for (int i = 0; i < 4; ++i) side[i] = cv::norm(q[(i + 1) % 4] - q[i]);
          double even = side[0] + side[2], odd = side[1] + side[3];
          double ratio = std::min(even, odd) / std::max(even, odd);
          if (std::abs(ratio - aspect) > 0.22) continue;
          // Opposite corner squares of a page are of a like size: a square of
          // another kind (a box on the table) spoils that.
          double area = quad_area(q);
          if (area <= best_area) continue;
          if (odd < even) std::rotate(q.begin(), q.begin() + 1, q.end());
          best_area = area;
          best = q;
        }
  return best;
}

double mean_in_disk(const cv::Mat& img, double x, double y, double r) {
  cv::Rect box(static_cast<int>(x - r), static_cast<int>(y - r), static_cast<int>(2 * r) + 1,
               static_cast<int>(2 * r) + 1);
  box &= cv::Rect(0, 0, img.cols, img.rows);
  if (box.empty()) return 255;
  cv::Mat mask = cv::Mat::zeros(box.size(), CV_8U);
  cv::circle(mask, cv::Point2d(x - box.x, y - box.y), static_cast<int>(r), 255, cv::FILLED);
  return cv::mean(img(box), mask)[0];
}

// The page as if the paper were evenly white: each pixel over the brightest
// paper near it, so a shadow across half the sheet does not read as marks.
cv::Mat flatten_light(const cv::Mat& page) {
  cv::Mat small, paper;
  cv::resize(page, small, cv::Size(), 0.125, 0.125, cv::INTER_AREA);
  cv::dilate(small, paper, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(11, 11)));
  cv::GaussianBlur(paper, paper, cv::Size(7, 7), 0);
  cv::resize(paper, paper, page.size(), 0, 0, cv::INTER_LINEAR);
  cv::Mat flat;
  cv::divide(page, cv::max(paper, 1), flat, 255.0);
  return flat;
}

ItemReading decide(const BubbleRow& row, const std::vector<double>& fill) {
  std::vector<size_t> order(fill.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fill[a] > fill[b]; });
  ItemReading out;
  double first = fill[order[0]], second = order.size() > 1 ? fill[order[1]] : 0;
  if (first < kFaint) return out;
  if (first < kShaded) {
    out.unsure = true;
    out.why = "The mark is too light to be sure: it may be faint or rubbed out.";
  } else if (second >= kShaded) {
    out.unsure = true;
    out.why = "More than one bubble is shaded.";
  } else if (second >= kFaint && second > 0.5 * first) {
    out.unsure = true;
    out.why = "A second mark may be rubbed out: check which answer is meant.";
  } else {
    out.answer = row.bubbles[order[0]].label;
  }
  return out;
}

Result<cv::Mat> decode(std::string_view bytes) {
  auto info = check_image(bytes);
  if (!info) return info.error();
  int flags = cv::IMREAD_GRAYSCALE;
  if (info->type == "image/jpeg" && static_cast<long>(info->width) * info->height > kHalfDecode)
    flags = cv::IMREAD_REDUCED_GRAYSCALE_2;
  cv::Mat gray;
  try {
    cv::Mat raw(1, static_cast<int>(bytes.size()), CV_8U, const_cast<char*>(bytes.data()));
    gray = cv::imdecode(raw, flags);
  } catch (const cv::Exception&) {
    gray.release();
  }
  if (gray.empty()) return make_error("This picture could not be opened. It may be damaged or cut short.");
  return gray;
}

cv::Mat straighten(const cv::Mat& gray, const std::array<cv::Point2d, 4>& at, const SheetLayout& frame) {
  std::array<cv::Point2f, 4> from, to;
  for (int i = 0; i < 4; ++i) {
    from[i] = cv::Point2f(static_cast<float>(at[i].x), static_cast<float>(at[i].y));
    const Box& c = frame.corners[i];
    to[i] = cv::Point2f(static_cast<float>((c.x + c.size / 2) * kScale),
                        static_cast<float>((c.y + c.size / 2) * kScale));
  }
  cv::Mat page;
  cv::warpPerspective(gray, page, cv::getPerspectiveTransform(from.data(), to.data()),
                      cv::Size(static_cast<int>(frame.width * kScale), static_cast<int>(frame.height * kScale)),
                      cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return page;
}

std::optional<std::string> code_at_top_right(const cv::Mat& page, const Box& qr) {
  double pad = 16;
  cv::Rect r(static_cast<int>((qr.x - pad) * kScale), 0, static_cast<int>((qr.size + 2 * pad) * kScale),
             static_cast<int>((qr.y + qr.size + pad) * kScale));
  r &= cv::Rect(0, 0, page.cols, page.rows);
  cv::Mat part = page(r).clone();
  auto found = read_qr(part.data, part.cols, part.rows, static_cast<int>(part.step));
  if (!found) return std::nullopt;
  return found->text;
}

}  // namespace

Result<ImageInfo> check_image(std::string_view bytes) {
  if (bytes.size() > kMaxImageBytes)
    return make_error("This picture is too large. Use a photo of at most 16 megapixels.");
  std::optional<ImageInfo> info;
  if (bytes.size() >= 24 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
      bytes.substr(12, 4) == "IHDR") {
    info = ImageInfo{"image/png", static_cast<int>(std::min<std::uint32_t>(be32(bytes, 16), 1u << 30)),
                     static_cast<int>(std::min<std::uint32_t>(be32(bytes, 20), 1u << 30))};
  } else if (bytes.size() >= 4 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) {
    info = jpeg_info(bytes);
    if (!info) return make_error("This picture could not be opened. It may be damaged or cut short.");
  }
  if (!info && bytes.starts_with("%PDF-")) return ImageInfo{"application/pdf", 0, 0};
  if (!info) return make_error("Only photos (JPEG) and scanned pages (PNG or PDF) can be read.");
  if (info->width < 300 || info->height < 300)
    return make_error("This picture is too small to read the bubbles. Take the photo closer.");
  if (info->width > 10000 || info->height > 10000 ||
      static_cast<long>(info->width) * info->height > kMaxPixels)
    return make_error("This picture is too large. Use a photo of at most 16 megapixels.");
  return *info;
}

Result<SheetReading> read_sheet(std::string_view bytes, int page_number) {
  auto info = check_image(bytes);
  if (!info) return info.error();
  if (info->type == "application/pdf") {
    auto pdf = print::summarize_pdf(bytes);
    if (!pdf) return make_error("This PDF could not be opened. It may be damaged or locked.");
    if (page_number < 1 || page_number > pdf->pages)
      return make_error("This PDF has " + std::to_string(pdf->pages) + (pdf->pages == 1 ? " page." : " pages."));
    // Drawn at a fixed width, a page's height follows its shape: a page
    // far from a sheet's shape could otherwise ask for any size of picture.
    if (pdf->width <= 0 || pdf->height > 3 * pdf->width || pdf->width > 3 * pdf->height)
      return make_error("This PDF's pages are not the shape of an answer sheet.");
    auto drawn = print::draw_pdf_page(bytes, page_number, kPdfWidth);
    if (!drawn) return make_error("This page of the PDF could not be drawn.");
    auto sheet = read_sheet(*drawn);
    if (sheet) sheet->pages = pdf->pages;
    return sheet;
  }
  auto decoded = decode(bytes);
  if (!decoded) return decoded.error();
  const cv::Mat& gray = *decoded;

  double shrink = kFindSide / std::max(gray.cols, gray.rows);
  cv::Mat small;
  cv::resize(gray, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
  auto found = corner_candidates(small);
  // Any sheet's frame will do to find its corners and its code: all frames
  // are the same size, only what is inside them differs.
  auto any = layout_sheet(SheetCode{"a", 1, "A", {0}});
  if (!any) return any.error();
  double w = any->corners[1].x - any->corners[0].x, h = any->corners[3].y - any->corners[0].y;
  auto corners = pick_corners(found, w / h);
  if (!corners) return make_error(std::string(found.size() >= 2 ? kNoCorners : kNoSheet));
  for (auto& p : *corners) p /= shrink;

  // The corners are known up to a half turn: the code, at the top right,
  // says which way up the sheet is.
  cv::Mat page = straighten(gray, *corners, *any);
  auto text = code_at_top_right(page, any->qr);
  if (!text) {
    cv::rotate(page, page, cv::ROTATE_180);
    text = code_at_top_right(page, any->qr);
  }
  if (!text) {
    auto anywhere = read_qr(page.data, page.cols, page.rows, static_cast<int>(page.step));
    if (!anywhere) return make_error(std::string(kNoCode));
    text = anywhere->text;
  }
  auto code = SheetCode::parse(*text);
  if (!code) return make_error(std::string(kNotOurs));
  auto layout = layout_sheet(*code);
  if (!layout) return make_error(std::string(kNotOurs));

  cv::Mat flat = flatten_light(page);
  auto darkness = [&](const Bubble& b) {
    return 1.0 - mean_in_disk(flat, b.x * kScale, b.y * kScale, b.r * 0.72 * kScale) / 255.0;
  };
  double black = 0;
  for (const Box& c : layout->corners)
    black += 0.25 * (1.0 - mean_in_disk(flat, (c.x + c.size / 2) * kScale, (c.y + c.size / 2) * kScale,
                                        c.size * 0.3 * kScale) / 255.0);
  std::vector<std::vector<double>> dark;
  std::vector<double> all;
  auto rows = layout->learner;
  rows.insert(rows.end(), layout->items.begin(), layout->items.end());
  for (const auto& row : rows) {
    std::vector<double> d;
    for (const auto& b : row.bubbles) d.push_back(darkness(b)), all.push_back(d.back());
    dark.push_back(std::move(d));
  }
  // Most bubbles of any sheet are blank: their middle value is this sheet's
  // blank, in this light, through this camera.
  std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
  double blank = all[all.size() / 2];
  double span = std::max(0.2, black - blank);

  SheetReading out;
  out.code = *code;
  std::vector<ItemReading> read;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<double> fill;
    for (double d : dark[i]) fill.push_back((d - blank) / span);
    read.push_back(decide(rows[i], fill));
  }
  const ItemReading &tens = read[0], &ones = read[1];
  if (tens.answer && ones.answer) {
    out.learner = std::stoi(*tens.answer) * 10 + std::stoi(*ones.answer);
  } else if (tens.unsure || ones.unsure) {
    out.learner_why = "The class number: " + (tens.unsure ? tens.why : ones.why);
  } else {
    out.learner_why = "The class number is not shaded.";
  }
  out.items.assign(read.begin() + 2, read.end());
  return out;
}

}  // namespace lumevo::sheets
