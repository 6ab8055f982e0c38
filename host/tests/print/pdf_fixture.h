// Small PDFs made in the test: pages of given sizes, each with a bar across
// its top (black unless `fill` gives "r g b"), so a drawing can be told from a
// blank sheet.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lumevo::testing {

struct PageSize {
  double width;  // points
  double height;
};

inline constexpr PageSize kA4{595.28, 841.89};

inline std::string make_pdf(const std::vector<PageSize>& pages, const std::string& fill = "0 0 0") {
  std::vector<std::string> objects;
  std::string kids;
  const std::size_t first_page = 3;
  for (std::size_t i = 0; i < pages.size(); ++i)
    kids += std::to_string(first_page + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& p = pages[i];
    const std::string w = std::to_string(p.width);
    const std::string h = std::to_string(p.height);
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                      "] /Contents " + std::to_string(first_page + 2 * i + 1) + " 0 R >>");
    const std::string draw = fill + " rg 0 " + std::to_string(p.height - 40) + " " + w + " 40 re f";
    objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
                      "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    std::string number = std::to_string(offset);
    pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace lumevo::testing
