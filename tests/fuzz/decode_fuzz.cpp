// Catalog answers: the first byte picks the record type and the format, the rest is the body.
// Decoding ends in a record or an error; whatever was decoded encodes again, and JSON
// survives the way back. JSON read as the parser delivers it reads as its document tree does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "api-client/zu-catalog/decode.hpp"
#include "api-client/zu-catalog/model_search_result.hpp"
#include "api-client/zu-catalog/model_workspace.hpp"
#include "api-client/zu-catalog/record_json.hpp"

namespace {

// JSON that decoded encodes to JSON that decodes to the same record.
template <class T>
void json_round_trip(const T& record) {
  const std::string once = boost::json::serialize(swagger::encodeJSON(record));
  T again{};
  if (swagger::decodeJSON(again, once)) std::abort();
  if (boost::json::serialize(swagger::encodeJSON(again)) != once) std::abort();
}

// The event reader and the tree reader keep the same record and report the same error.
template <class T>
void same_reading(std::string_view text) {
  namespace detail = swagger::detail;
  const detail::json_target root = detail::json_target_of<T>();
  const std::string label = detail::root_label<T>();
  T by_events{}, by_tree{};
  const auto events = detail::read_json_events(root, &by_events, label, text);
  if (events.repeated) return;  // settled by the tree alone
  const auto tree = detail::read_json_tree(root, &by_tree, label, text);
  if (events.malformed != tree.malformed || events.err.Error() != tree.err.Error()) std::abort();
  if (!tree.malformed && boost::json::serialize(swagger::encodeJSON(by_events)) !=
                             boost::json::serialize(swagger::encodeJSON(by_tree)))
    std::abort();
}

template <class T>
void decode_and_encode(std::string_view body, std::string_view content_type) {
  T record{};
  (void)swagger::decode(record, body, content_type);
  if (content_type == "application/json") {
    json_round_trip(record);
    same_reading<T>(body);
  }
  (void)swagger::encodeXML(record);
}

template <class T>
void by_format(std::uint8_t selector, std::string_view body) {
  const std::string_view type = selector & 1 ? "application/xml" : "application/json";
  if (selector & 2)
    decode_and_encode<std::vector<T>>(body, type);
  else
    decode_and_encode<T>(body, type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
  if (selector & 4)
    by_format<swagger::ModelsWorkspace>(selector, body);
  else
    by_format<swagger::ModelsSearchResult>(selector, body);
  return 0;
}
