#include "views/templating.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "platform/log/log.hpp"

namespace views {

namespace {

using platform::tmpl::value;

// Calls read(record, type word) on the resource record that v holds; nullopt when v holds
// none. Only the record types themselves count: look-alike maps or other records do not.
template <class Read>
std::optional<std::string> read_resource(const value& v, Read&& read) {
  if (auto* r = v.as<swagger::ModelsComputingModel>()) return read(*r, "computing");
  if (auto* r = v.as<swagger::ModelsDataModel>()) return read(*r, "data");
  if (auto* r = v.as<swagger::ModelsDatacenterModel>()) return read(*r, "datacenter");
  if (auto* r = v.as<swagger::ModelsStorageModel>()) return read(*r, "storage");
  return std::nullopt;
}

// The kind of a value, for error texts.
std::string_view kind_of(const value& v) {
  if (v.is_null()) return "nil";
  if (v.if_bool()) return "bool";
  if (v.if_int()) return "int";
  if (v.if_double()) return "float";
  if (v.if_string()) return "string";
  if (v.if_list()) return "list";
  if (v.if_map()) return "map";
  return v.if_record()->type_name();
}

bool one_argument(std::string_view name, std::span<const value> args, std::string& error) {
  if (args.size() == 1) return true;
  error = "wrong number of args for " + std::string(name) + ": want 1 got " +
          std::to_string(args.size());
  return false;
}

// A reading function: the text that read gives for a resource record, else the empty text.
template <class Read>
platform::tmpl::function reader(std::string_view name, Read read, bool warn_unrecognised = false) {
  return [name, read, warn_unrecognised](std::span<const value> args, std::string& error) -> value {
    if (!one_argument(name, args, error)) return {};
    if (auto text = read_resource(args[0], read)) return std::move(*text);
    if (warn_unrecognised) platform::log::warning("Unable to parse Logo");
    return std::string();
  };
}

// Data, computing, storage, datacenter: the order in which result pages list the hits.
value search_resource_to_list(std::span<const value> args, std::string& error) {
  if (!one_argument("searchResourceToList", args, error)) return {};
  const auto result = args[0].shared_as<swagger::ModelsSearchResult>();
  if (!result) {
    error = "searchResourceToList: expected swagger.ModelsSearchResult, got " +
            std::string(kind_of(args[0]));
    return {};
  }
  platform::tmpl::list out;
  out.reserve(result->Data.size() + result->Computing.size() + result->Storage.size() +
              result->Datacenter.size());
  // Each entry shares the search result rather than copying its record.
  auto append = [&out, &result](const auto& records) {
    using record = typename std::decay_t<decltype(records)>::value_type;
    for (const auto& r : records) {
      out.push_back(platform::tmpl::make_record(std::shared_ptr<const record>(result, &r)));
    }
  };
  append(result->Data);
  append(result->Computing);
  append(result->Storage);
  append(result->Datacenter);
  return value(std::move(out));
}

}  // namespace

void RegisterFunctions(platform::tmpl::function_table& functions) {
  auto type_word = [](const auto&, std::string_view word) { return std::string(word); };
  functions.add("getID", reader("getID", [](const auto& r, std::string_view) { return r.ID; }));
  functions.add("getName",
                reader("getName", [](const auto& r, std::string_view) { return r.Name; }));
  functions.add("getShortDescription",
                reader("getShortDescription",
                       [](const auto& r, std::string_view) { return r.ShortDescription; }));
  functions.add("getLogo",
                reader(
                    "getLogo", [](const auto& r, std::string_view) { return r.Logo; }, true));
  functions.add("getType", reader("getType", type_word));
  functions.add("getRtype", reader("getRtype", type_word));
  functions.add("searchResourceToList", search_resource_to_list);
}

}  // namespace views
