/*
 * Makes the images that the sheet tests read. draw_sheet prints a layout on white paper, shade and
 * tear_corner alter that paper in place, and photograph turns it into encoded bytes, seen at an
 * angle under uneven light. Marks and tears must come before the photograph and use the same ppt
 * as the drawing, since their positions are worked out again from the layout. pdf_of stands apart
 * and wraps finished JPEG pages in a small PDF.
 */
#include "sheet_photo.h"

#include <cmath>
#include <cstdio>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sheets/sheet_qr.h"

namespace lumevo::sheets::testing {
namespace {

// Layout coordinates start at the frame, and the paper has a margin around it, hence the shift.
// ppt is the number of pixels per layout unit.
cv::Point2d at(double x, double y, double ppt) { return {(x + kMargin) * ppt, (y + kMargin) * ppt}; }

// Rows from 0 up are items; -1 is the first learner row and any other negative number the second.
// An item row out of range or an unknown label throws. The reference points into sheet, so it
// lives no longer than that.
const Bubble& find_bubble(const SheetLayout& sheet, const Shade& mark) {
  const BubbleRow& row = mark.row >= 0 ? sheet.items.at(mark.row) : sheet.learner.at(mark.row == -1 ? 0 : 1);
  for (const auto& b : row.bubbles)
    if (b.label == mark.label) return b;
  throw std::runtime_error("no bubble " + mark.label);
}

}  // namespace

cv::Mat draw_sheet(const SheetLayout& sheet, const SheetCode& code, double ppt, const std::string& code_text) {
  cv::Mat paper(static_cast<int>((sheet.height + 2 * kMargin) * ppt),
                static_cast<int>((sheet.width + 2 * kMargin) * ppt), CV_8U, cv::Scalar(255));
  for (const auto& c : sheet.corners)
    cv::rectangle(paper, at(c.x, c.y, ppt), at(c.x + c.size, c.y + c.size, ppt), cv::Scalar(0), cv::FILLED);
  auto modules = qr_modules(code_text.empty() ? code.text() : code_text);
  if (!modules) throw std::runtime_error(modules.error().message);
  double m = sheet.qr.size / static_cast<double>(modules->size());
  // cv::rectangle includes its end corner, so one pixel is taken off; otherwise a dark module
  // would spill into a light neighbour.
  for (size_t y = 0; y < modules->size(); ++y)
    for (size_t x = 0; x < (*modules)[y].size(); ++x)
      if ((*modules)[y][x] == '1')
        cv::rectangle(paper, at(sheet.qr.x + x * m, sheet.qr.y + y * m, ppt),
                      at(sheet.qr.x + (x + 1) * m, sheet.qr.y + (y + 1) * m, ppt) - cv::Point2d(1, 1),
                      cv::Scalar(0), cv::FILLED);
  cv::putText(paper, "Answer sheet  Name: ____________", at(24, 40, ppt), cv::FONT_HERSHEY_SIMPLEX,
              0.32 * ppt, cv::Scalar(0), static_cast<int>(ppt / 2));
  auto rows = sheet.learner;
  rows.insert(rows.end(), sheet.items.begin(), sheet.items.end());
  for (const auto& row : rows) {
    cv::putText(paper, row.number, at(row.label_x, row.label_y, ppt), cv::FONT_HERSHEY_SIMPLEX, 0.22 * ppt,
                cv::Scalar(0), std::max(1, static_cast<int>(ppt / 3)));
    for (const auto& b : row.bubbles) {
      cv::circle(paper, at(b.x, b.y, ppt), static_cast<int>(b.r * ppt), cv::Scalar(40),
                 std::max(1, static_cast<int>(0.8 * ppt)), cv::LINE_AA);
      cv::putText(paper, b.label, at(b.x - 2.2, b.y + 2.4, ppt), cv::FONT_HERSHEY_SIMPLEX, 0.16 * ppt,
                  cv::Scalar(110), 1, cv::LINE_AA);
    }
  }
  return paper;
}

void shade(cv::Mat& paper, const SheetLayout& sheet, const Shade& mark, double ppt, std::mt19937& random) {
  const Bubble& b = find_bubble(sheet, mark);
  cv::Point2d c = at(b.x, b.y, ppt);
  double r = b.r * ppt;
  std::uniform_real_distribution<double> wobble(-0.12, 0.12);
  int grey = 70, strokes = 9;
  double width = 0.28;
  // A higher grey is lighter: ballpen at 35 is the darkest, and an erased mark at 205 is the
  // closest to the paper's 255.
  switch (mark.ink) {
    case Ink::Pencil: grey = 85; strokes = 9; width = 0.3; break;
    case Ink::Ballpen: grey = 35; strokes = 7; width = 0.22; break;
    case Ink::Faint: grey = 170; strokes = 7; width = 0.25; break;
    case Ink::Erased: grey = 205; strokes = 5; width = 0.25; break;
  }
  // Back-and-forth strokes that lean and overshoot a little, as a hand shades.
  std::vector<cv::Point> line;
  // Works in a circle of radius 1, scaled by r at the end. y goes from -0.8 to 0.8 with a wobble,
  // and half follows the circle's half width there: at y = 0 it is 0.83 to 1.07, so some strokes
  // overshoot. Alternating sides gives the zigzag, and 9 strokes take 10 points.
  for (int i = 0; i <= strokes; ++i) {
    double y = -0.8 + 1.6 * i / strokes + wobble(random);
    double half = std::sqrt(std::max(0.0, 1 - y * y)) * (0.95 + wobble(random));
    double lean = wobble(random) * 2;
    line.emplace_back(c + cv::Point2d((i % 2 ? half : -half) * r, (y + lean * 0.2) * r));
  }
  cv::polylines(paper, line, false, cv::Scalar(grey), std::max(2, static_cast<int>(width * r)), cv::LINE_AA);
}

void tear_corner(cv::Mat& paper, const SheetLayout& sheet, int corner, double ppt) {
  // A diagonal tear through the corner square's middle takes the paper's
  // corner with it; the desk shows through.
  const Box& c = sheet.corners.at(corner);
  // For a square at the frame's corner, the middle lies kMargin + c.size / 2 from both paper
  // edges. The tear joins the points at reach along those edges, so it passes 6 units beyond the
  // middle on both axes.
  double reach = 2 * (kMargin + c.size / 2 + 6) * ppt;
  cv::Point2d edge(c.x < sheet.width / 2 ? 0 : paper.cols - 1, c.y < sheet.height / 2 ? 0 : paper.rows - 1);
  cv::Point2d in(edge.x == 0 ? 1 : -1, edge.y == 0 ? 1 : -1);
  std::vector<cv::Point> piece{edge, edge + cv::Point2d(in.x * reach, 0), edge + cv::Point2d(0, in.y * reach)};
  cv::fillConvexPoly(paper, piece, cv::Scalar(75));
}

std::string photograph(const cv::Mat& paper, const Camera& camera) {
  // The sheet as a plane in front of a pinhole camera, leaning by `tilt`.
  double w = paper.cols, h = paper.rows;
  cv::Size out = camera.size;
  double f = 1.1 * std::max(out.width, out.height);
  // The tighter direction sets the scale: paper of 1000 by 2000 in a 3000 by 2250 picture gets
  // 0.85 * 1.125, so when flat its height fills 85% of the 2250.
  double fill = 0.85 * std::min(out.width / w, out.height / h);
  double t = camera.tilt * CV_PI / 180, s = camera.spin * CV_PI / 180;
  std::vector<cv::Point2f> from{{0, 0}, {static_cast<float>(w), 0},
                                {static_cast<float>(w), static_cast<float>(h)}, {0, static_cast<float>(h)}};
  std::vector<cv::Point2f> to;
  // A corner is turned by spin in the paper's plane, then leaned about the horizontal axis.
  // Dividing by the depth z3 shrinks the side that leans away; with no tilt z3 equals f and
  // nothing is foreshortened.
  for (const auto& p : from) {
    double x = (p.x - w / 2) * fill, y = (p.y - h / 2) * fill;
    double xs = x * std::cos(s) - y * std::sin(s), ys = x * std::sin(s) + y * std::cos(s);
    double y3 = ys * std::cos(t), z3 = f + ys * std::sin(t);
    to.emplace_back(static_cast<float>(out.width / 2.0 + f * xs / z3),
                    static_cast<float>(out.height / 2.0 + f * y3 / z3));
  }
  // Filled with the desk's grey first, because BORDER_TRANSPARENT leaves the pixels outside the
  // paper as they were.
  cv::Mat photo(out, CV_8U, cv::Scalar(75));
  cv::warpPerspective(paper, photo, cv::getPerspectiveTransform(from, to), out, cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
  // Light falls off to the right: with dim 1 and shadow 0.5 the factor is 1 at the left edge and
  // 0.75 halfway across.
  cv::Mat ramp(1, out.width, CV_32F);
  for (int x = 0; x < out.width; ++x)
    ramp.at<float>(0, x) = static_cast<float>(camera.dim * (1 - camera.shadow * x / out.width));
  cv::Mat light = cv::repeat(ramp, out.height, 1);
  cv::Mat lit;
  // Floating point carries light, blur and grain, so rounding and clamping to 8 bits happen once,
  // at the end. Grain comes after the blur, which would otherwise smooth it away.
  photo.convertTo(lit, CV_32F);
  lit = lit.mul(light);
  if (camera.blur > 0) cv::GaussianBlur(lit, lit, cv::Size(), camera.blur);
  if (camera.noise > 0) {
    cv::Mat grain(out, CV_32F);
    cv::randn(grain, 0, camera.noise);
    lit += grain;
  }
  lit.convertTo(photo, CV_8U);
  for (int i = 0; i < camera.quarter_turns % 4; ++i) cv::rotate(photo, photo, cv::ROTATE_90_CLOCKWISE);
  std::vector<unsigned char> bytes;
  if (camera.jpeg > 0)
    cv::imencode(".jpg", photo, bytes, {cv::IMWRITE_JPEG_QUALITY, camera.jpeg});
  else
    cv::imencode(".png", photo, bytes, {cv::IMWRITE_PNG_COMPRESSION, 1});
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace lumevo::sheets::testing

namespace lumevo::sheets::testing {

std::string pdf_of(const std::vector<std::string>& jpegs, cv::Size pixels, double width, double height) {
  std::vector<std::string> objects;  // numbered from 1
  std::string kids;
  int n = static_cast<int>(jpegs.size());
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  // Objects 1 and 2 are the catalog and the page tree; page i then takes three numbers from 3 + 3
  // * i, for page, image and drawing. Two pages give kids 3 and 6.
  for (int i = 0; i < n; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
  std::string size = std::to_string(width) + " " + std::to_string(height);
  for (int i = 0; i < n; ++i) {
    int page = 3 + 3 * i;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size + "] /Resources << /XObject << /Im " +
                      std::to_string(page + 1) + " 0 R >> >> /Contents " + std::to_string(page + 2) + " 0 R >>");
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(pixels.width) + " /Height " +
                      std::to_string(pixels.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                      std::to_string(jpegs[i].size()) + " >>\nstream\n" + jpegs[i] + "\nendstream");
    // PDF draws an image into a unit square, so this matrix stretches it over the whole page,
    // whatever the image's own shape.
    std::string draw = "q " + size.substr(0, size.find(' ')) + " 0 0 " + std::to_string(height) + " 0 0 cm /Im Do Q";
    objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> at;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Noted before the object is added, since the table below must point at its first byte.
    at.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  // Entry 0 heads the list of free objects, hence one more entry than there are objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t a : at) {
    char line[24];
    // A table entry must be exactly 20 bytes, so the space before the line break is needed.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", a);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace lumevo::sheets::testing
