#include "pages/licences.hpp"

#include <array>

#include "platform/text/ascii.hpp"

namespace pages {

namespace {

constexpr std::array<std::string_view, 24> kSpdx{
    "0BSD",         "AGPL-3.0-only", "AGPL-3.0-or-later", "Apache-2.0",        "BSD-2-Clause",
    "BSD-3-Clause", "CC-BY-4.0",     "CC-BY-SA-4.0",      "CC-BY-NC-4.0",      "CC0-1.0",
    "EUPL-1.2",     "GPL-2.0-only",  "GPL-2.0-or-later",  "GPL-3.0-only",      "GPL-3.0-or-later",
    "ISC",          "LGPL-2.1-only", "LGPL-3.0-only",     "LGPL-3.0-or-later", "MIT",
    "MPL-2.0",      "ODbL-1.0",      "PDDL-1.0",          "Unlicense"};

}  // namespace

std::optional<std::string> SpdxLicenceUrl(std::string_view licence) {
  const std::string lower = platform::text::to_lower(licence);
  // Both sides are lowered for the comparison, but the address takes the listed spelling: "mit"
  // gives one ending in "MIT".
  for (auto id : kSpdx)
    if (platform::text::to_lower(id) == lower)
      return "https://spdx.org/licenses/" + std::string(id);
  return std::nullopt;
}

platform::tmpl::value LicenceLD(const std::string& licence) {
  if (auto url = SpdxLicenceUrl(licence)) return *url;
  return platform::tmpl::map{{"@type", "CreativeWork"}, {"name", licence}};
}

}  // namespace pages
