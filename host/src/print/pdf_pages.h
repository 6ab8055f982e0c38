// Reading the PDFs the web view lays out: how many pages, how big the first
// one is, and any page drawn as a PNG picture. All in memory; safe to call
// from several threads at once on the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace lumevo::print {

// The largest number that follows a "/Count" in the bytes: the page tree's
// root holds the total, its branches hold less. 0 when there is none. Works
// on any bytes, even a PDF too damaged to open.
std::uint32_t count_pdf_pages(std::string_view pdf);

struct PdfSummary {
  int pages = 0;
  double width = 0;  // the first page, in points (1/72 inch), as it is shown
  double height = 0;
};

// The error carries poppler's own reason, for "The preview could not be made: <reason>".
Result<PdfSummary> summarize_pdf(std::string_view pdf);

// Draws page `page` (from 1) `width` pixels wide, the height following the
// page's proportions, as PNG bytes. The bytes must stay alive during the call.
// The error is the reason alone.
Result<std::string> draw_pdf_page(std::string_view pdf, int page, int width);

// RGB pixels, three bytes each, rows packed, as a PNG: fast rather than small,
// since a picture goes straight to the page beside and is never stored.
std::string encode_png(const unsigned char* rgb, int width, int height);

}  // namespace lumevo::print
