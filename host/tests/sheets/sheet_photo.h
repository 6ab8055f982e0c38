// Answer sheets made in the tests the way they reach Lumevo: the sheet drawn
// from the same layout the page prints, shaded by hand-like strokes, then
// "photographed" in software (tilted, turned, shadowed, blurred, noisy, JPEG).
#pragma once

#include <opencv2/core.hpp>
#include <random>
#include <string>
#include <vector>

#include "sheets/sheet_layout.h"

namespace lumevo::sheets::testing {

enum class Ink { Pencil, Ballpen, Faint, Erased };

struct Shade {
  int row;  // an item's index, or -1 for the tens and -2 for the ones of the class number
  std::string label;
  Ink ink = Ink::Pencil;
};

struct Camera {
  double tilt = 0;       // degrees the phone leans away from straight above
  double spin = 0;       // degrees the sheet lies turned on the desk
  int quarter_turns = 0; // the photo itself turned by 90 degrees this many times
  double shadow = 0;     // how much darker one side of the sheet is, 0 to 1
  double dim = 1;        // the whole picture's brightness
  double blur = 0;       // Gaussian sigma in pixels
  double noise = 0;      // sensor noise, sigma in grey levels
  int jpeg = 0;          // JPEG quality, or 0 for a PNG scan
  cv::Size size{4000, 3000};
};

// The paper with a margin of white round the sheet's frame, at `ppt` pixels
// to the point. `code_text` replaces the sheet's own code when not empty.
cv::Mat draw_sheet(const SheetLayout& sheet, const SheetCode& code, double ppt,
                   const std::string& code_text = "");
void shade(cv::Mat& paper, const SheetLayout& sheet, const Shade& mark, double ppt, std::mt19937& random);
// Paints out a corner square, as if that corner were torn off.
void tear_corner(cv::Mat& paper, const SheetLayout& sheet, int corner, double ppt);
std::string photograph(const cv::Mat& paper, const Camera& camera);

inline constexpr double kMargin = 40;  // points of paper round the frame

}  // namespace lumevo::sheets::testing

namespace lumevo::sheets::testing {

// A scanner's PDF: one page of `width` x `height` points per JPEG, each
// picture filling its page.
std::string pdf_of(const std::vector<std::string>& jpegs, cv::Size pixels, double width, double height);

}  // namespace lumevo::sheets::testing
