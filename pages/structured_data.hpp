// schema.org descriptions of records for search engines, as JSON-LD values that a template
// writes into a <script type="application/ld+json">.
#pragma once

#include "platform/tmpl/engine.hpp"

namespace pages {

// The schema.org Dataset of a data set record, published at url: name, description,
// identifier, url, and its distribution (format, and the location when it is a web link);
// nil for any other value.
platform::tmpl::value DatasetLD(const platform::tmpl::value& record, const std::string& url);

// Enters datasetJSONLD (a record and its page's address) into the function table.
void RegisterStructuredData(platform::tmpl::function_table& functions);

}  // namespace pages
