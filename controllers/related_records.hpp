// The records that go with a storage offer or a datacenter, found with one search for the
// datacenter's acronym (the only tie between them the catalog keeps).
#pragma once

#include <boost/asio/awaitable.hpp>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/resource_record.hpp"
#include "platform/tmpl/value.hpp"

namespace controllers {

// For a storage offer, "Datacenter" (a map of "Name" and "Path"): its datacenter, when the
// catalog holds exactly one with the offer's acronym. For a datacenter, "Hosted" (a list of
// maps of "Name" and "Path"): the storage offers that name its acronym. A search that fails
// leaves the page without them.
boost::asio::awaitable<void> AddRelatedRecords(swagger::APIClient& api,
                                               const swagger::ResourceRecord& record,
                                               platform::tmpl::map& page);

}  // namespace controllers
