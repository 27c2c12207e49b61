/*
 * Keeps one row per resource kind, holding its labels, its catalog calls and a reader of its
 * record texts, and answers lookups from it. The function templates adapt typed client calls and
 * record types to the plain function pointers of a row, so callers handle any kind without naming
 * its type. FetchOne and FetchMany wrap what the client returns in the ResourceRecord variant, and
 * ReadText goes from a template value back to the typed record. Lookups hand out pointers and
 * spans into tables that are built on first use and never change afterwards.
 */
#include "models/resource_kinds.hpp"

#include <utility>
#include <variant>

#include "api-client/zu-catalog/api_computing.hpp"
#include "api-client/zu-catalog/api_data.hpp"
#include "api-client/zu-catalog/api_datacenter.hpp"
#include "api-client/zu-catalog/api_storage.hpp"
#include "api-client/zu-catalog/record_json.hpp"
#include "platform/http/codec.hpp"
#include "platform/i18n/catalogs.hpp"
#include "portal/record_values.hpp"

namespace models {

namespace {

using platform::i18n::N_;
using platform::tmpl::value;

// Service is the client's member for one family of operations, Operation one of its calls.
template <auto Service, auto Operation>
boost::asio::awaitable<swagger::Result<swagger::ResourceRecord>> FetchOne(swagger::APIClient& api,
                                                                          swagger::Context ctx,
                                                                          std::string id) {
  // Service is a pointer to a data member of the client and Operation a pointer to a member
  // function of that service, both fixed at compile time. Each instantiation is therefore an
  // ordinary function whose address fits ResourceKind::fetchOne.
  auto fetched = co_await ((api.*Service).*Operation)(std::move(ctx), std::move(id));
  // Only the value changes type, from the concrete record to the variant. Response and error pass
  // through untouched, so callers can still tell a missing record from a failed call.
  co_return swagger::Result<swagger::ResourceRecord>{
      std::move(fetched.value), std::move(fetched.response), std::move(fetched.err)};
}

// The record type is deduced from what the operation returns, not from the row it stands in. For
// datacenters and storage offers the variants therefore hold computing records.
template <auto Service, auto Operation>
boost::asio::awaitable<swagger::Result<std::vector<swagger::ResourceRecord>>> FetchMany(
    swagger::APIClient& api, swagger::Context ctx, std::vector<std::string> ids) {
  auto fetched = co_await ((api.*Service).*Operation)(std::move(ctx), std::move(ids));
  std::vector<swagger::ResourceRecord> records;
  records.reserve(fetched.value.size());
  // A vector of records does not convert to a vector of variants, so the elements are moved over
  // one by one. The loop runs after an error too, which keeps any records that came with it.
  for (auto& record : fetched.value) records.emplace_back(std::move(record));
  co_return swagger::Result<std::vector<swagger::ResourceRecord>>{
      std::move(records), std::move(fetched.response), std::move(fetched.err)};
}

// Serves one record type. If v holds something else, the function returns false before touching
// out; otherwise the result is true whichever text was asked for.
template <class Record>
bool ReadText(const value& v, ResourceText which, value& out) {
  const auto* shared = v.if_shared<Record>();
  if (!shared) return false;
  const auto& r = *shared;
  // A page reads these texts one after the other: asking for them all now saves a wait on
  // memory for each.
  for (const std::string* text : {&r->ID, &r->Name, &r->ShortDescription, &r->Logo})
    __builtin_prefetch(text->data());
  // Each text is handed over together with r, the shared handle of its record, so that the value
  // can refer to the string inside the record.
  switch (which) {
    case ResourceText::ID:
      out = platform::tmpl::shared_text(r, r->ID);
      break;
    case ResourceText::Name:
      out = platform::tmpl::shared_text(r, r->Name);
      break;
    case ResourceText::ShortDescription:
      out = platform::tmpl::shared_text(r, r->ShortDescription);
      break;
    case ResourceText::Logo:
      out = platform::tmpl::shared_text(r, r->Logo);
      break;
  }
  return true;
}

// The typed null pointer only tells record_type_name which record is meant, so no record has to be
// built to learn its name.
template <class Record>
std::string RecordTypeName() {
  return std::string(record_type_name(static_cast<const Record*>(nullptr)));
}

using swagger::APIClient;
using Workspace = swagger::ModelsWorkspace;

// Built on the first call and constant from then on, so addresses of rows stay valid until the
// program ends. The initialisers follow the order of the ResourceKind members. A new row also
// needs a record type of its own, because ResourceKindOf takes the first row whose type fits.
const std::vector<ResourceKind>& Table() {
  // The names are English source texts, which pages translate into their language. The
  // multi-ID operations of datacenters and storage offers answer with computing records.
  static const std::vector<ResourceKind> kinds{
      {"data", N_("Data set"), N_("Data sets"), N_("data set"),
       RecordTypeName<swagger::ModelsDataModel>(), "Data", &Workspace::Data,
       FetchOne<&APIClient::DataApi, &swagger::DataApiService::DataControllerGetDataByID>,
       FetchMany<&APIClient::DataApi, &swagger::DataApiService::DataControllerGetMultipleDataByIDs>,
       ReadText<swagger::ModelsDataModel>},
      {"computing", N_("Computing unit"), N_("Computing units"), N_("computing unit"),
       RecordTypeName<swagger::ModelsComputingModel>(), "Computing", &Workspace::Computing,
       FetchOne<&APIClient::ComputingApi,
                &swagger::ComputingApiService::ComputingControllerGetComputingByID>,
       FetchMany<&APIClient::ComputingApi,
                 &swagger::ComputingApiService::ComputingControllerGetMultipleComputingByIDs>,
       ReadText<swagger::ModelsComputingModel>},
      {"datacenter", N_("Datacenter"), N_("Datacenters"), N_("datacenter"),
       RecordTypeName<swagger::ModelsDatacenterModel>(), "Datacenter", &Workspace::Datacenter,
       FetchOne<&APIClient::DatacenterApi,
                &swagger::DatacenterApiService::DatacenterControllerGetOneDatacenter>,
       FetchMany<&APIClient::DatacenterApi,
                 &swagger::DatacenterApiService::DatacenterControllerGetMultipleDatacentersByIDs>,
       ReadText<swagger::ModelsDatacenterModel>},
      {"storage", N_("Storage offer"), N_("Storage offers"), N_("storage offer"),
       RecordTypeName<swagger::ModelsStorageModel>(), "Storage", &Workspace::Storage,
       FetchOne<&APIClient::StorageApi, &swagger::StorageApiService::StorageControllerGet>,
       FetchMany<&APIClient::StorageApi,
                 &swagger::StorageApiService::StorageControllerGetMultipleStoragesByIDs>,
       ReadText<swagger::ModelsStorageModel>},
  };
  return kinds;
}

}  // namespace

std::span<const ResourceKind> ResourceKinds() { return Table(); }

std::string DetailsPath(std::string_view word, std::string_view id) {
  constexpr std::string_view kDetails = "/details/";
  std::string path;
  // The 16 spare characters leave room for escapes. A percent escape turns one byte into three
  // characters, so eight escaped bytes fit before the string has to grow. For "data" and a
  // two-character ID this reserves 9 + 4 + 1 + 2 + 16 = 32.
  path.reserve(kDetails.size() + word.size() + 1 + id.size() + 16);
  // The word goes in unescaped, so it should be a type word from the table.
  path.append(kDetails).append(word).append("/");
  platform::http::append_path_segment_escaped(path, id);
  return path;
}

std::string ApiRecordPath(std::string_view word, std::string_view id) {
  std::string path = "/api/v1/";
  path.append(word);
  // With the word "data", the ID "x1" gives /api/v1/data/x1 and an empty ID gives /api/v1/data?id=
  // with nothing after the equals sign.
  if (id.empty() || id == "." || id == "..")
    return path + "?id=" + platform::http::query_escape(id);
  path.append("/");
  platform::http::append_path_segment_escaped(path, id);
  return path;
}

std::span<const std::string> RecordRoutePaths() {
  // Built once from the table, starting with "/data/:id" and "/computing/:id". The span points
  // into this vector, so the vector must not be changed later.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& kind : Table()) out.push_back("/" + kind.word + "/:id");
    return out;
  }();
  return paths;
}

// The comparison is exact: "data" finds its row, "Data" does not.
const ResourceKind* FindResourceKind(std::string_view word) {
  for (const auto& kind : Table())
    if (kind.word == word) return &kind;
  return nullptr;
}

// Tries each row's reader on v. Asking for the ID is arbitrary, since a reader's answer depends
// only on the type v holds, and the text it delivers is dropped.
const ResourceKind* ResourceKindOf(const value& v) {
  value ignored;
  for (const auto& kind : Table())
    if (kind.readText(v, ResourceText::ID, ignored)) return &kind;
  return nullptr;
}

// The generic lambda is compiled for each record type of the variant, so a type added there needs
// an encodeJSON of its own or this stops compiling.
boost::json::value RecordJSON(const swagger::ResourceRecord& record) {
  return std::visit([](const auto& r) { return swagger::encodeJSON(r); }, record);
}

}  // namespace models
