#include "sheets/sheet_qr.h"

// Results give their text as UTF-8, as the sheet's code was written.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

namespace lumevo::sheets {

Result<std::vector<std::string>> qr_modules(const std::string& text) {
  try {
    // Level M (15 % of the code may be lost): a pencil smudge or a fold over
    // the code still reads, and the modules stay large enough for a phone.
    auto matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::UTF8)
                      .setEccLevel(4)
                      .setMargin(0)
                      .encode(text, 0, 0);
    std::vector<std::string> rows;
    for (int y = 0; y < matrix.height(); ++y) {
      std::string row;
      for (int x = 0; x < matrix.width(); ++x) row += matrix.get(x, y) ? '1' : '0';
      rows.push_back(std::move(row));
    }
    return rows;
  } catch (const std::exception& e) {
    return Error::wrap("make the sheet's code", make_error(e.what()));
  }
}

std::optional<FoundCode> read_qr(const std::uint8_t* pixels, int width, int height, int stride) {
  ZXing::ImageView image(pixels, width, height, ZXing::ImageFormat::Lum, stride);
  auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true)
                   .setTryRotate(true);
  auto found = ZXing::ReadBarcode(image, hints);
  if (!found.isValid()) return std::nullopt;
  auto where = found.position();
  double x = 0, y = 0;
  for (int i = 0; i < 4; ++i) x += where[i].x / 4.0, y += where[i].y / 4.0;
  return FoundCode{found.text(), x, y};
}

}  // namespace lumevo::sheets
