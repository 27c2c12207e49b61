// schema.org descriptions of records for search engines, as JSON-LD values that a template
// writes into a <script type="application/ld+json">.
#pragma once

#include "platform/tmpl/engine.hpp"

namespace pages {

// The schema.org description of a record published at url in the portal at portal, in the type
// that fits its kind, each with identifier, name, url and a description always (the short
// description or the name when it has none):
// - a data set's Dataset: keywords (kind, format, protocols), the catalog it is in, and a
//   DataDownload when its location is a web address, with the format's media type where known;
// - a computing unit's SoftwareApplication, with its licence and its owner as creator;
// - a datacenter's Place, within its owner; a storage offer's Service.
// nil for any other value.
platform::tmpl::value RecordLD(const platform::tmpl::value& record, const std::string& url,
                               const std::string& portal);

// Enters recordJSONLD (a record, its page's address and the portal's) into the function table.
void RegisterStructuredData(platform::tmpl::function_table& functions);

}  // namespace pages
