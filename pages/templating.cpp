#include "pages/templating.hpp"

#include <span>
#include <string>
#include <string_view>

#include "api-client/zu-catalog/model_search_result.hpp"
#include "models/resource_kinds.hpp"
#include "pages/record_format.hpp"
#include "pages/structured_data.hpp"
#include "pages/translation_functions.hpp"
#include "platform/http/codec.hpp"
#include "platform/log/log.hpp"
#include "portal/record_values.hpp"

namespace pages {

namespace {

using models::ResourceText;
using platform::tmpl::value;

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

// The error for a call with other than the one argument (or the want arguments) it takes.
std::string wrong_count(std::string_view name, std::size_t count, std::size_t want = 1) {
  return "wrong number of args for " + std::string(name) + ": want " + std::to_string(want) +
         " got " + std::to_string(count);
}

// A function of one argument that gives a text: read's for a resource record of any kind,
// else the empty text (and, for getLogo, a warning).
template <class Read>
platform::tmpl::function reader(std::string_view name, Read read, bool warn_unrecognised = false) {
  return [name, read, warn_unrecognised](std::span<const value> args, std::string& error) -> value {
    if (args.size() != 1) {
      error = wrong_count(name, args.size());
      return {};
    }
    value text;
    if (!read(args[0], text)) {
      if (warn_unrecognised) platform::log::warning("Unable to parse Logo");
      text = std::string();
    }
    return text;
  };
}

// Reads one of the texts that every resource record has.
auto record_text(ResourceText which) {
  return [which](const value& v, value& out) {
    for (const auto& kind : models::ResourceKinds())
      if (kind.readText(v, which, out)) return true;
    return false;
  };
}

// The type word of a resource record.
bool type_word(const value& v, value& out) {
  const models::ResourceKind* kind = models::ResourceKindOf(v);
  if (kind) out = platform::tmpl::static_text(kind->word);
  return kind != nullptr;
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
  return portal::RecordList(result, result->Data, result->Computing, result->Storage,
                            result->Datacenter);
}

// One path segment of a link: unlike urlquery, a space becomes %20 and "/" is escaped too, so
// the router hands the text back whole.
value path_escape(std::span<const value> args, std::string& error) {
  if (args.size() != 1) {
    error = wrong_count("pathescape", args.size());
    return {};
  }
  const std::string* text = args[0].if_string();
  if (!text) {
    error = "pathescape: expected string, got " + std::string(kind_of(args[0]));
    return {};
  }
  return platform::http::path_segment_escape(*text);
}

}  // namespace

void RegisterFunctions(platform::tmpl::function_table& functions) {
  // The texts are handed out shared with their records: nothing is copied.
  functions.add("getID", reader("getID", record_text(ResourceText::ID)));
  functions.add("getName", reader("getName", record_text(ResourceText::Name)));
  functions.add("getShortDescription",
                reader("getShortDescription", record_text(ResourceText::ShortDescription)));
  functions.add("getLogo", reader("getLogo", record_text(ResourceText::Logo), true));
  functions.add("getType", reader("getType", type_word));
  functions.add("getRtype", reader("getRtype", type_word));
  functions.add("searchResourceToList", search_resource_to_list);
  functions.add("pathescape", path_escape);
  RegisterLanguageFunctions(functions, SourceLanguage());
  RegisterStructuredData(functions);
}

void RegisterAssetFunction(platform::tmpl::function_table& functions, AssetStamper stamp) {
  functions.add(
      "asset",
      [stamp = std::move(stamp)](std::span<const value> args, std::string& error) -> value {
        if (args.size() != 1) {
          error = wrong_count("asset", args.size());
          return {};
        }
        const auto* path = args[0].if_string();
        if (!path) {
          error = "asset: expected a URL path, got " + std::string(kind_of(args[0]));
          return {};
        }
        return stamp(*path);
      });
}

}  // namespace pages
