#include "print/pdf_output.h"

#include "common/base64.h"
#include "common/log.h"
#include "platform/atomic_file.h"

namespace lumevo::print {
namespace {

constexpr const char* kArea = "print";

// Reads the stream to its end, then always closes it: the browser keeps an
// unclosed stream's PDF in memory for the life of the page.
Result<std::string> read_stream(const DevToolsCall& call, const std::string& handle) {
  std::string pdf;
  Result<void> outcome;
  for (;;) {
    auto piece = call("IO.read", {{"handle", handle}, {"size", kStreamPiece}});
    if (!piece) {
      outcome = piece.error();
      break;
    }
    const std::string data = piece->value("data", "");
    if (!piece->value("base64Encoded", false)) {
      pdf += data;
    } else if (auto bytes = base64_decode(data)) {
      pdf += *bytes;
    } else {
      outcome = make_error("IO.read: the browser sent a piece that is not Base64");
      break;
    }
    if (data.empty() || piece->value("eof", false)) break;
  }
  if (auto closed = call("IO.close", {{"handle", handle}}); !closed)
    log::warn(kArea, "close the PDF stream: " + closed.error().message);
  if (!outcome) return outcome.error();
  return pdf;
}

}  // namespace

Json print_to_pdf_params(const PrintSettings& settings) {
  return {
      {"landscape", settings.landscape},
      {"displayHeaderFooter", false},
      {"scale", 1.0},
      {"paperWidth", settings.page_width},
      {"paperHeight", settings.page_height},
      {"pageRanges", ""},
      {"preferCSSPageSize", true},
      {"transferMode", "ReturnAsStream"},
  };
}

Result<std::string> PdfOutput::bytes(const PrintSettings& settings) const {
  auto printed = call_("Page.printToPDF", print_to_pdf_params(settings));
  if (!printed) return printed.error();
  auto handle = printed->find("stream");
  if (handle == printed->end() || !handle->is_string() || handle->get<std::string>().empty())
    return make_error(std::string(message::kNoPages));
  return read_stream(call_, handle->get<std::string>());
}

Result<void> PdfOutput::file(const PrintSettings& settings,
                             const std::filesystem::path& path) const {
  auto pdf = bytes(settings);
  if (!pdf) return pdf.error();
  if (pdf->empty()) return make_error(std::string(message::kNoPages));
  if (auto written = write_file_atomically(path, *pdf); !written) {
    log::warn(kArea, written.error().message);
    return make_error(std::string(message::kFileNotWritten));
  }
  return {};
}

}  // namespace lumevo::print
