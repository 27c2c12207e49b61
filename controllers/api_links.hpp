// The links between the pages of a search answer for programs: as the body's "links" and as a
// Link header (RFC 8288), first, previous, next and last, to the API's own search.
#pragma once

#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tmpl/value.hpp"

namespace controllers {

// (relation, absolute URL) in the order first, prev, next, last; prev and next only where
// such a page is. view is made by search::SearchView; portal is the portal's address.
std::vector<std::pair<std::string, std::string>> SearchPageLinks(const platform::tmpl::value& view,
                                                                 std::string_view portal);

// {"first": url, "previous": url, ...}: the body's names for the relations.
boost::json::object LinksJSON(const std::vector<std::pair<std::string, std::string>>& links);

// <url>; rel="first", <url>; rel="prev", ...
std::string LinkHeader(const std::vector<std::pair<std::string, std::string>>& links);

}  // namespace controllers
