#include "views/templating.hpp"

#include <span>
#include <string>
#include <string_view>

#include "api-client/zu-catalog/model_computing_model.hpp"
#include "api-client/zu-catalog/model_data_model.hpp"
#include "api-client/zu-catalog/model_datacenter_model.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_storage_model.hpp"
#include "platform/log/log.hpp"

namespace views {

namespace {

using platform::tmpl::value;

// The type words, as texts that live as long as the program.
const std::string computing_word = "computing";
const std::string data_word = "data";
const std::string datacenter_word = "datacenter";
const std::string storage_word = "storage";

// Asks the processor for the texts that pages show of a record: a page reads them one after
// the other, and they then need not wait on memory each time.
template <class T>
void prefetch_texts(const T& r) {
  for (const std::string* s : {&r.ID, &r.Name, &r.ShortDescription, &r.Logo})
    __builtin_prefetch(s->data());
}

// Calls read(the record's shared pointer, type word) on the resource record that v holds;
// null when v holds none. Only the record types themselves count: look-alike maps or other
// records do not.
template <class Read>
value read_resource(const value& v, Read&& read) {
  auto read_prefetched = [&read](const auto& r, const std::string& word) {
    prefetch_texts(*r);
    return read(r, word);
  };
  if (auto* r = v.if_shared<swagger::ModelsComputingModel>())
    return read_prefetched(*r, computing_word);
  if (auto* r = v.if_shared<swagger::ModelsDataModel>()) return read_prefetched(*r, data_word);
  if (auto* r = v.if_shared<swagger::ModelsDatacenterModel>())
    return read_prefetched(*r, datacenter_word);
  if (auto* r = v.if_shared<swagger::ModelsStorageModel>())
    return read_prefetched(*r, storage_word);
  return {};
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

// The error for a call with other than one argument.
std::string wrong_count(std::string_view name, std::size_t count) {
  return "wrong number of args for " + std::string(name) + ": want 1 got " + std::to_string(count);
}

// A reading function: the text that read gives for a resource record, else the empty text.
template <class Read>
platform::tmpl::function reader(std::string_view name, Read read, bool warn_unrecognised = false) {
  return [name, read, warn_unrecognised](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 1) {
      error = wrong_count(name, args.size());
      return {};
    }
    value text = read_resource(args[0], read);
    if (text.is_null()) {
      if (warn_unrecognised) platform::log::warning("Unable to parse Logo");
      text = std::string();
    }
    return text;
  };
}

// Data, computing, storage, datacenter: the order in which result pages list the hits.
value search_resource_to_list(std::span<const value> args, std::string& error) {
  if (args.size() != 1) {
    error = wrong_count("searchResourceToList", args.size());
    return {};
  }
  const auto* shared = args[0].if_shared<swagger::ModelsSearchResult>();
  if (!shared) {
    error = "searchResourceToList: expected swagger.ModelsSearchResult, got " +
            std::string(kind_of(args[0]));
    return {};
  }
  const auto& result = *shared;
  // Each entry shares the search result rather than copying its record.
  return platform::tmpl::make_record_list(result, result->Data, result->Computing, result->Storage,
                                          result->Datacenter);
}

}  // namespace

void RegisterFunctions(platform::tmpl::function_table& functions) {
  // The fields are handed out as shared texts: the record keeps them alive, nothing is copied.
  auto type_word = [](const auto&, const std::string& word) {
    return platform::tmpl::static_text(word);
  };
  functions.add("getID", reader("getID", [](const auto& r, const std::string&) {
                  return platform::tmpl::shared_text(r, r->ID);
                }));
  functions.add("getName", reader("getName", [](const auto& r, const std::string&) {
                  return platform::tmpl::shared_text(r, r->Name);
                }));
  functions.add("getShortDescription",
                reader("getShortDescription", [](const auto& r, const std::string&) {
                  return platform::tmpl::shared_text(r, r->ShortDescription);
                }));
  auto logo = [](const auto& r, const std::string&) {
    return platform::tmpl::shared_text(r, r->Logo);
  };
  functions.add("getLogo", reader("getLogo", logo, true));
  functions.add("getType", reader("getType", type_word));
  functions.add("getRtype", reader("getRtype", type_word));
  functions.add("searchResourceToList", search_resource_to_list);
}

}  // namespace views
