// Licence names as machines read them: an SPDX identifier becomes its licence's address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/tmpl/value.hpp"

namespace pages {

// https://spdx.org/licenses/<id> for a licence named by a common SPDX identifier (in any case);
// nullopt for any other text, which is not turned into an address it might not mean.
std::optional<std::string> SpdxLicenceUrl(std::string_view licence);

// schema.org's license: the SPDX address, else a CreativeWork named as the record names it.
platform::tmpl::value LicenceLD(const std::string& licence);

}  // namespace pages
