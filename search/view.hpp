// A search result page as one value, computed from the catalog's answer and the page's query
// parameters alone: facets with counts, the active filters, the sort, one page of hits with
// the searched words marked, and the links between pages. The search page renders it, and the
// search API writes it as JSON (search_json.hpp).
#pragma once

#include "platform/http/codec.hpp"
#include "platform/tmpl/value.hpp"
#include "search/answer.hpp"

namespace search {

// found holds the catalog's ModelsSearchResult (as stored for the page); the hits of the
// value share it. Query parameters: q, one per facet (kind, owner, license, dtype, protocol,
// datacenter, gpu; repeatable), sort, page, per_page. Unknown parameters and values are
// ignored; a page past the end gives the last page.
// The answer is prepared once for the pages that share it, in answers.
platform::tmpl::value SearchView(const platform::tmpl::value& found,
                                 const platform::http::param_list& query, PreparedAnswers& answers);

}  // namespace search
