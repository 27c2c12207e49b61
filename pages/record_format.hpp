// How record pages show the catalog's numbers, flags and codes: units, thousands separators,
// prices in the catalog's currency, yes/no and the names of coded values, each in a page's
// language (English when none is given).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pages/page_language.hpp"
#include "platform/tmpl/engine.hpp"

namespace pages {

// 1234567 as "1,234,567" ("1.234.567" in German, "1 234 567" in French).
std::string Thousands(std::int64_t n, const PageLanguage& language = SourceLanguage());

// The catalog gives memory and sizes in whole GiB: "64 GiB", "1,023 GiB"; from 1,024 GiB on
// in TiB with at most two decimals, "1.5 TiB", "9.77 TiB".
std::string Gibibytes(std::int64_t gib, const PageLanguage& language = SourceLanguage());

// A count with its unit word: "1 core", "16,896 cores" (the units pages count are
// translated; another word takes an English plural "s").
std::string CountOf(std::int64_t n, std::string_view unit,
                    const PageLanguage& language = SourceLanguage());

// The catalog's prices are whole euro cents: 120 as "€1.20", 3200000000 as "€32,000,000.00"
// ("32.000.000,00 €" in German).
std::string Price(std::int64_t cents, const PageLanguage& language = SourceLanguage());

// The name of a computing unit's scaling model; a code without one as "model <n>".
std::string ScalingModel(std::int64_t code, const PageLanguage& language = SourceLanguage());

// "Yes" or "No".
std::string YesNo(bool flag, const PageLanguage& language = SourceLanguage());

// True for an absolute http or https URL, which a page may show as a link.
bool IsWebLink(std::string_view text);

// Enters thousands, gibibytes, countOf, price, yesNo, scalingModel and isWebLink, in language,
// into the function table.
void RegisterFormatFunctions(platform::tmpl::function_table& functions,
                             const PageLanguage& language = SourceLanguage());

}  // namespace pages
