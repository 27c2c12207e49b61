#include "models/resource_kinds.hpp"

#include <utility>

#include "api-client/zu-catalog/api_computing.hpp"
#include "api-client/zu-catalog/api_data.hpp"
#include "api-client/zu-catalog/api_datacenter.hpp"
#include "api-client/zu-catalog/api_storage.hpp"
#include "api-client/zu-catalog/record_json.hpp"
#include "api-client/zu-catalog/record_table.hpp"
#include "platform/http/codec.hpp"

namespace models {

namespace {

using platform::tmpl::value;

// The catalog's 404: it does not know the ID, as opposed to failing.
template <class T>
bool AnsweredNotFound(const swagger::Result<T>& fetched) {
  return fetched.err.swagger() && fetched.response && fetched.response->status == 404;
}

// Service is the client's member for one family of operations, Operation one of its calls.
template <auto Service, auto Operation>
boost::asio::awaitable<FetchedRecord> FetchOne(swagger::APIClient& api, swagger::Context ctx,
                                               std::string id) {
  auto fetched = co_await ((api.*Service).*Operation)(std::move(ctx), std::move(id));
  const bool unknown = AnsweredNotFound(fetched);
  value record = fetched.err ? value() : swagger::ToValue(std::move(fetched.value));
  co_return FetchedRecord{std::move(record), std::move(fetched.err), unknown};
}

template <auto Service, auto Operation>
boost::asio::awaitable<FetchedRecords> FetchMany(swagger::APIClient& api, swagger::Context ctx,
                                                 std::vector<std::string> ids) {
  auto fetched = co_await ((api.*Service).*Operation)(std::move(ctx), std::move(ids));
  FetchedRecords out;
  out.err = std::move(fetched.err);
  out.records.reserve(fetched.value.size());
  for (auto& record : fetched.value) out.records.push_back(swagger::ToValue(std::move(record)));
  co_return out;
}

template <class Record>
bool ReadText(const value& v, ResourceText which, value& out) {
  const auto* shared = v.if_shared<Record>();
  if (!shared) return false;
  const auto& r = *shared;
  // A page reads these texts one after the other: asking for them all now saves a wait on
  // memory for each.
  for (const std::string* text : {&r->ID, &r->Name, &r->ShortDescription, &r->Logo})
    __builtin_prefetch(text->data());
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

template <class Record>
bool WriteJSON(const value& v, boost::json::value& out) {
  const auto* record = v.as<Record>();
  if (record) out = swagger::encodeJSON(*record);
  return record != nullptr;
}

template <class Record>
std::string RecordTypeName() {
  return std::string(record_type_name(static_cast<const Record*>(nullptr)));
}

using swagger::APIClient;
using Workspace = swagger::ModelsWorkspace;

const std::vector<ResourceKind>& Table() {
  // The multi-ID operations of datacenters and storage offers answer with computing records.
  static const std::vector<ResourceKind> kinds{
      {"data", "Data set", "Data sets", RecordTypeName<swagger::ModelsDataModel>(), "Data",
       &Workspace::Data,
       FetchOne<&APIClient::DataApi, &swagger::DataApiService::DataControllerGetDataByID>,
       FetchMany<&APIClient::DataApi, &swagger::DataApiService::DataControllerGetMultipleDataByIDs>,
       ReadText<swagger::ModelsDataModel>, WriteJSON<swagger::ModelsDataModel>},
      {"computing", "Computing unit", "Computing units",
       RecordTypeName<swagger::ModelsComputingModel>(), "Computing", &Workspace::Computing,
       FetchOne<&APIClient::ComputingApi,
                &swagger::ComputingApiService::ComputingControllerGetComputingByID>,
       FetchMany<&APIClient::ComputingApi,
                 &swagger::ComputingApiService::ComputingControllerGetMultipleComputingByIDs>,
       ReadText<swagger::ModelsComputingModel>, WriteJSON<swagger::ModelsComputingModel>},
      {"datacenter", "Datacenter", "Datacenters", RecordTypeName<swagger::ModelsDatacenterModel>(),
       "Datacenter", &Workspace::Datacenter,
       FetchOne<&APIClient::DatacenterApi,
                &swagger::DatacenterApiService::DatacenterControllerGetOneDatacenter>,
       FetchMany<&APIClient::DatacenterApi,
                 &swagger::DatacenterApiService::DatacenterControllerGetMultipleDatacentersByIDs>,
       ReadText<swagger::ModelsDatacenterModel>, WriteJSON<swagger::ModelsDatacenterModel>},
      {"storage", "Storage offer", "Storage offers", RecordTypeName<swagger::ModelsStorageModel>(),
       "Storage", &Workspace::Storage,
       FetchOne<&APIClient::StorageApi, &swagger::StorageApiService::StorageControllerGet>,
       FetchMany<&APIClient::StorageApi,
                 &swagger::StorageApiService::StorageControllerGetMultipleStoragesByIDs>,
       ReadText<swagger::ModelsStorageModel>, WriteJSON<swagger::ModelsStorageModel>},
  };
  return kinds;
}

}  // namespace

std::span<const ResourceKind> ResourceKinds() { return Table(); }

std::string DetailsPath(std::string_view word, std::string_view id) {
  constexpr std::string_view kDetails = "/details/";
  std::string path;
  path.reserve(kDetails.size() + word.size() + 1 + id.size() + 16);
  path.append(kDetails).append(word).append("/");
  platform::http::append_path_segment_escaped(path, id);
  return path;
}

std::span<const std::string> RecordRoutePaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& kind : Table()) out.push_back("/" + kind.word + "/:id");
    return out;
  }();
  return paths;
}

const ResourceKind* FindResourceKind(std::string_view word) {
  for (const auto& kind : Table())
    if (kind.word == word) return &kind;
  return nullptr;
}

const ResourceKind* ResourceKindOf(const value& v) {
  value ignored;
  for (const auto& kind : Table())
    if (kind.readText(v, ResourceText::ID, ignored)) return &kind;
  return nullptr;
}

boost::json::value RecordJSON(const value& v) {
  boost::json::value out;
  for (const auto& kind : Table())
    if (kind.writeJSON(v, out)) break;
  return out;
}

}  // namespace models
