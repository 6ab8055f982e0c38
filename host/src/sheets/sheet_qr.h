// The sheet's QR code, made and read by zxing-cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace lumevo::sheets {

// The code's modules, one text per row, '1' dark and '0' light, without the
// quiet margin (the sheet leaves that white around it).
Result<std::vector<std::string>> qr_modules(const std::string& text);

struct FoundCode {
  std::string text;
  double x = 0, y = 0;  // the code's centre in the picture, in pixels
};

// A QR code in an 8-bit grey picture, looked for the hard way (turned,
// slanted, low contrast), or nothing.
std::optional<FoundCode> read_qr(const std::uint8_t* pixels, int width, int height, int stride);

}  // namespace lumevo::sheets
