#pragma once

#include <nlohmann/json.hpp>

namespace lumevo {
using Json = nlohmann::json;
// Where key order is part of a format (index.json, answers the pages read in order).
using OrderedJson = nlohmann::ordered_json;
}  // namespace lumevo
