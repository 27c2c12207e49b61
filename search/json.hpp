// A search result page (see search_view.hpp) as JSON for programs: the same hits, counts,
// filters and page as the search page shows, in plain text without markup.
#pragma once

#include <boost/json/value.hpp>
#include <string_view>

#include "platform/tmpl/value.hpp"

namespace search {

// The JSON of a value made by SearchView; portal is the portal's address for the hits'
// absolute links. Facets that no hit has a value of are left out, as on the page.
boost::json::value SearchJSON(const platform::tmpl::value& view, std::string_view portal);

}  // namespace search
