// How record pages show the catalog's numbers, flags and codes: units, thousands separators,
// prices in the catalog's currency, yes/no and the names of coded values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tmpl/engine.hpp"

namespace pages {

// 1234567 as "1,234,567".
std::string Thousands(std::int64_t n);

// The catalog gives memory and sizes in whole GiB: "64 GiB", "1,023 GiB"; from 1,024 GiB on
// in TiB with at most two decimals, "1.5 TiB", "9.77 TiB".
std::string Gibibytes(std::int64_t gib);

// A count with its unit word: "1 core", "16,896 cores".
std::string CountOf(std::int64_t n, std::string_view unit);

// The catalog's prices are whole euro cents: 120 as "€1.20", 3200000000 as "€32,000,000.00".
std::string Price(std::int64_t cents);

// The name of a computing unit's scaling model; a code without one as "model <n>".
std::string ScalingModel(std::int64_t code);

// True for an absolute http or https URL, which a page may show as a link.
bool IsWebLink(std::string_view text);

// Enters thousands, gibibytes, countOf, price, yesNo, scalingModel and isWebLink into the
// function table.
void RegisterFormatFunctions(platform::tmpl::function_table& functions);

}  // namespace pages
