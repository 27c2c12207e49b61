// URL and form codecs on arbitrary bytes, and the round trips that must hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http/codec.hpp"

namespace http = platform::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;

  if (!http::query_unescape(text, error) && error.empty()) std::abort();
  (void)http::path_unescape(text);

  error.clear();
  const auto params = http::form_decode(text, error);
  if (!params && error.empty()) std::abort();

  // Escaping is undone exactly.
  error.clear();
  if (http::query_unescape(http::query_escape(text), error) != std::string(text)) std::abort();
  if (http::path_unescape(http::path_segment_escape(text)) != std::string(text)) std::abort();

  // Decoding an encoded form gives back its pairs, keys ascending.
  if (params) {
    http::form_values values;
    for (const auto& [k, v] : *params) values[k].push_back(v);
    http::param_list expected;
    for (const auto& [k, vs] : values)
      for (const auto& v : vs) expected.emplace_back(k, v);
    error.clear();
    const auto again = http::form_decode(http::form_encode(values), error);
    if (!again || *again != expected) std::abort();
  }
  return 0;
}
