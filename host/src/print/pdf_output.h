// The web view's print operation as PDF: the main page laid out exactly as
// printing lays it out (its own print styles and page rules), handed back as
// bytes or written to a file. Printing on paper sends these same bytes to the
// printer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "print/print_job.h"

namespace lumevo::print {

namespace message {
inline constexpr std::string_view kNoPages = "No pages were made.";
inline constexpr std::string_view kNotLaidOut = "The pages could not be laid out.";
inline constexpr std::string_view kFileNotWritten = "The test PDF was not written.";
}  // namespace message

// A DevTools method on the page to lay out (the main window's), answered
// within the limit given: the method's result, or the browser's own error text.
using DevToolsCall = std::function<Result<Json>(const std::string& method, const Json& params,
                                                std::chrono::milliseconds limit)>;

// How long a layout may take before the teacher is told the printer did not
// answer: a long module on a slow laptop can take minutes.
inline constexpr std::chrono::seconds kLayoutLimit{600};

// The browser reads a stream in pieces of this size: one protocol message
// stays far below the pipe's limit however large the PDF.
inline constexpr int kStreamPiece = 64 * 1024;

// Page.printToPDF's parameters for the settings: the sheet upright in inches
// with `landscape` turning it, scale 1, no browser header or footer, the
// page's own page rules preferred (named landscape pages), every page.
Json print_to_pdf_params(const PrintSettings& settings);

// Any thread but the event loop's: the call waits for the browser.
class PdfOutput {
 public:
  explicit PdfOutput(DevToolsCall call, std::chrono::milliseconds limit = kLayoutLimit)
      : call_(std::move(call)), limit_(limit) {}

  // The PDF bytes. Errors: "The printer did not answer." when the browser
  // gave no answer within the limit, its own text for other failures, "No
  // pages were made." when it gave no stream.
  Result<std::string> bytes(const PrintSettings& settings) const;

  // The PDF written whole to `path` (a crash leaves the old file or the new
  // one). Errors: those of bytes(), "The test PDF was not written.".
  Result<void> file(const PrintSettings& settings, const std::filesystem::path& path) const;

 private:
  DevToolsCall call_;
  std::chrono::milliseconds limit_;
};

}  // namespace lumevo::print
