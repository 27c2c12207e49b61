// Where a Redis server listens, as a URL: redis://host[:port][/db].
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::redis {

struct address {
  std::string host;
  unsigned short port = 6379;
  unsigned db = 0;
};

// nullopt with an error text for anything but redis://host[:port][/db]. A password in the URL
// is refused: it belongs in the environment, not in a settings file.
std::optional<address> parse_address(std::string_view url, std::string& error);

}  // namespace platform::redis
