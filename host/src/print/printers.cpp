#include "print/printers.h"

#include <algorithm>
#include <cctype>

namespace lumevo::print {

namespace {

OrderedJson pair_json(const std::array<int, 2>& pair) {
  return OrderedJson::array({pair[0], pair[1]});
}

OrderedJson choices_json(const std::vector<Source>& list) {
  OrderedJson out = OrderedJson::array();
  for (const auto& item : list) {
    OrderedJson entry;
    entry["id"] = item.id;
    entry["name"] = item.name;
    out.push_back(std::move(entry));
  }
  return out;
}

// Byte-wise lower case: printer names are compared as the pages show them,
// and a name that is a prefix of another sorts first.
bool name_before(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

}  // namespace

OrderedJson to_json(const Printer& printer) {
  OrderedJson out;
  out["name"] = printer.name;
  out["ready"] = printer.ready;
  out["state"] = printer.state;
  out["warning"] = printer.warning ? OrderedJson(*printer.warning) : OrderedJson(nullptr);
  out["default"] = printer.is_default;
  out["test"] = printer.test;
  out["color"] = printer.color;
  out["duplex"] = printer.duplex;
  out["collate"] = printer.collate;
  out["landscape"] = printer.landscape;
  OrderedJson papers = OrderedJson::array();
  for (const auto& paper : printer.papers) {
    OrderedJson entry;
    entry["id"] = paper.id;
    entry["name"] = paper.name;
    entry["width"] = paper.width;
    entry["height"] = paper.height;
    papers.push_back(std::move(entry));
  }
  out["papers"] = std::move(papers);
  out["custom"] = printer.custom;
  out["customMin"] = pair_json(printer.custom_min);
  out["customMax"] = pair_json(printer.custom_max);
  out["sources"] = choices_json(printer.sources);
  out["media"] = choices_json(printer.media);
  out["quality"] = printer.quality;
  OrderedJson resolutions = OrderedJson::array();
  for (const auto& resolution : printer.resolutions) resolutions.push_back(pair_json(resolution));
  out["resolutions"] = std::move(resolutions);
  return out;
}

void sort_printers(std::vector<Printer>& printers) {
  std::stable_sort(printers.begin(), printers.end(), [](const Printer& a, const Printer& b) {
    if (a.test != b.test) return a.test;
    if (a.ready != b.ready) return a.ready;
    if (a.is_default != b.is_default) return a.is_default;
    return name_before(a.name, b.name);
  });
}

Result<OrderedJson> printers_list(Printers& printers) {
  auto list = printers.list();
  if (!list) return Error::wrap("read the printers", list.error());
  OrderedJson records = OrderedJson::array();
  for (const auto& printer : *list) records.push_back(to_json(printer));
  OrderedJson answer;
  answer["printers"] = std::move(records);
  return answer;
}

}  // namespace lumevo::print
