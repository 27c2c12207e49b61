/*
 * Links a storage offer to its datacenter, or a datacenter to its storage offers, by one catalog
 * search for the acronym they share. The links go into the page's map, and a key is set only when
 * there is something to show.
 */
#include "controllers/related_records.hpp"

#include <string>
#include <variant>

#include "api-client/zu-catalog/api_search.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "models/resource_kinds.hpp"

namespace controllers {

namespace {

template <class Record>
platform::tmpl::value Link(std::string_view kind, const Record& r) {
  return platform::tmpl::map{{"Name", r.Name.empty() ? r.ID : r.Name},
                             {"Path", models::DetailsPath(kind, r.ID)}};
}

}  // namespace

boost::asio::awaitable<void> AddRelatedRecords(swagger::APIClient& api,
                                               const swagger::ResourceRecord& record,
                                               platform::tmpl::map& page) {
  const auto* offer = std::get_if<swagger::ModelsStorageModel>(&record);
  const auto* site = std::get_if<swagger::ModelsDatacenterModel>(&record);
  // Other kinds of record get an empty acronym and stop here; searching for the empty word would
  // list the whole catalog.
  const std::string acronym = offer ? offer->DCacronym : site ? site->Acronym : "";
  if (acronym.empty()) co_return;
  auto found = co_await api.SearchApi.SearchControllerSearchByWord(swagger::Background(), acronym);
  if (found.err) co_return;
  if (offer) {
    // Points into found, which outlives its use below. Two datacenters with the same acronym bring
    // named to 2, and then neither is linked.
    const swagger::ModelsDatacenterModel* only = nullptr;
    int named = 0;
    for (const auto& dc : found.value.Datacenter)
      if (dc.Acronym == acronym && ++named == 1) only = &dc;
    if (named == 1) page["Datacenter"] = Link("datacenter", *only);
  } else {
    platform::tmpl::list hosted;
    for (const auto& s : found.value.Storage)
      if (s.DCacronym == acronym) hosted.push_back(Link("storage", s));
    if (!hosted.empty()) page["Hosted"] = std::move(hosted);
  }
}

}  // namespace controllers
