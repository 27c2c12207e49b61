// Environment entries ("NAME=value", one per line) turned into a configuration layer and
// looked up by the key paths they name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/conf/layered.hpp"

namespace conf = platform::conf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator: "_" as the portal uses, or "__".
  const std::string separator = data[0] & 1 ? "__" : "_";
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<std::string> entries;
  while (!input.empty()) {
    auto end = input.find('\n');
    entries.emplace_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  std::vector<const char*> environ_entries;
  for (auto& e : entries) environ_entries.push_back(e.c_str());
  environ_entries.push_back(nullptr);

  conf::layered config;
  config.push(conf::environment_layer("ZUSCOUT_", separator, environ_entries.data()));
  // Each entry's name as the dotted key path it should be found under.
  for (const auto& e : entries) {
    std::string key = e.substr(0, e.find('='));
    for (auto at = key.find(separator); at != std::string::npos; at = key.find(separator, at + 1))
      key.replace(at, separator.size(), ".");
    (void)config.find(key);
    (void)config.text(key, "fallback");
  }
  return 0;
}
