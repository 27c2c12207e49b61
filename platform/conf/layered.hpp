// Layered configuration: trees of named values stacked from bottom to top, looked up from
// the top down.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::conf {

// Builds a layer from the environment entries ("NAME=value") whose names begin with the
// upper-cased prefix followed by the separator. The rest of the name is trimmed, lower-cased
// and split at the separator into a key path. Later entries replace earlier ones.
boost::json::object environment_layer(std::string_view prefix, std::string_view separator,
                                      const char* const* environ_entries);

// Reads a file whose content begins with a JSON object; anything else counts as absent.
std::optional<boost::json::object> read_json_object_file(const std::filesystem::path& path);

class layered {
 public:
  // Layers are pushed from the bottom up: the last one pushed is asked first.
  void push(boost::json::object layer);

  // The value at a "."-separated key path in the top-most layer that holds the whole path.
  const boost::json::value* find(std::string_view key) const;

  // The text at the key; the default when no layer holds it or the top-most holder's value
  // is not text (lower layers are then not asked).
  std::string text(std::string_view key, std::string_view fallback) const;

 private:
  std::vector<boost::json::object> layers_;  // bottom first
};

}  // namespace platform::conf
