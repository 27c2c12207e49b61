// The kinds of catalog resources, one row each. The details and workspace pages, the route
// declarations, the template functions and the templates all read this table, so a kind is
// added, or a label changed, here alone.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/client.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/resource_record.hpp"
#include "api-client/zu-catalog/result.hpp"
#include "platform/tmpl/value.hpp"

namespace models {

// The texts that every resource record has and pages show.
enum class ResourceText { ID, Name, ShortDescription, Logo };

struct ResourceKind {
  std::string word;         // "data": details path segment, type word of records and graphs
  std::string singular;     // "Data set", in English: pages translate it (N_)
  std::string plural;       // "Data sets"
  std::string inSentence;   // "data set": how a sentence names the kind
  std::string recordType;   // "swagger.ModelsDataModel"
  std::string searchField;  // the ModelsSearchResult list of this kind, "Data"
  std::vector<std::string> swagger::ModelsWorkspace::*workspaceIds;
  // The record of an ID; a NotFound error when the catalog holds none. The calls go with ctx
  // (deadline, trace).
  boost::asio::awaitable<swagger::Result<swagger::ResourceRecord>> (*fetchOne)(
      swagger::APIClient& api, swagger::Context ctx, std::string id);
  // The records of a list of IDs, each in the record type the catalog answers with; after an
  // error, those that came with it (as a rule none).
  boost::asio::awaitable<swagger::Result<std::vector<swagger::ResourceRecord>>> (*fetchMany)(
      swagger::APIClient& api, swagger::Context ctx, std::vector<std::string> ids);
  // Sets out to one of the record's texts, shared with the record; false when v holds no
  // record of this kind's type (look-alikes and other records do not count).
  bool (*readText)(const platform::tmpl::value& v, ResourceText which, platform::tmpl::value& out);
};

// Every kind, in the order pages list them and the workspace fetches them: data, computing,
// datacenter, storage.
std::span<const ResourceKind> ResourceKinds();

// The path of a record's page: /details/<word>/<ID as a path segment>.
std::string DetailsPath(std::string_view word, std::string_view id);

// The record's API path: /api/v1/<word>/<ID as a path segment>, or /api/v1/<word>?id=<ID> for
// the IDs a path cannot carry (empty, "." and "..", which URL parsers remove as dot segments).
std::string ApiRecordPath(std::string_view word, std::string_view id);

// "/<word>/:id" for each kind, in the kinds' order: the record routes of a namespace. They
// live as long as the program, as route declarations need.
std::span<const std::string> RecordRoutePaths();

// The kind of a type word; null for any other text.
const ResourceKind* FindResourceKind(std::string_view word);

// The kind whose record type v holds; null for any other value.
const ResourceKind* ResourceKindOf(const platform::tmpl::value& v);

// The JSON of a record, as the catalog writes it.
boost::json::value RecordJSON(const swagger::ResourceRecord& record);

}  // namespace models
