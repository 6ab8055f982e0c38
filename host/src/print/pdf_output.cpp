#include "print/pdf_output.h"

#include "core/base64.h"
#include "core/log.h"
#include "platform/atomic_file.h"
#include "print/printers.h"

namespace lumevo::print {
namespace {

constexpr const char* kArea = "print";

using Clock = std::chrono::steady_clock;

// The calls of one layout share its time: the layout and every piece read
// afterwards must all come within the limit.
class Deadline {
 public:
  Deadline(const DevToolsCall& call, std::chrono::milliseconds limit)
      : call_(call), end_(Clock::now() + limit) {}

  Result<Json> operator()(const std::string& method, const Json& params) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    if (left.count() <= 0) return make_error(std::string(kTextNoAnswer));
    auto answer = call_(method, params, left);
    // A failure at the deadline is the browser not answering in time,
    // whatever words the call used for it.
    if (!answer && Clock::now() >= end_) return make_error(std::string(kTextNoAnswer));
    return answer;
  }

  // For closing a stream, which must be tried even after the time is up.
  const DevToolsCall& unlimited() const { return call_; }

 private:
  const DevToolsCall& call_;
  Clock::time_point end_;
};

// Reads the stream to its end, then always closes it: the browser keeps an
// unclosed stream's PDF in memory for the life of the page.
Result<std::string> read_stream(const Deadline& call, const std::string& handle) {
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
  if (auto closed = call.unlimited()("IO.close", {{"handle", handle}}, std::chrono::seconds(5));
      !closed)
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
  const Deadline call(call_, limit_);
  auto printed = call("Page.printToPDF", print_to_pdf_params(settings));
  if (!printed) return printed.error();
  auto handle = printed->find("stream");
  if (handle == printed->end() || !handle->is_string() || handle->get<std::string>().empty())
    return make_error(std::string(message::kNoPages));
  return read_stream(call, handle->get<std::string>());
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
