// Address ranges given as CIDR networks ("10.0.0.0/8", "::1/128") or single addresses.
#pragma once

#include <array>
#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ops {

struct network {
  std::array<unsigned char, 16> bytes{};  // IPv4 as its IPv4-mapped IPv6 form
  unsigned prefix = 128;                  // leading bits that must match
};

// A list separated by commas and/or spaces; an entry that is not an address or network:
// nullopt with an error text naming it.
std::optional<std::vector<network>> parse_networks(std::string_view text, std::string& error);

bool contains(const std::vector<network>& networks, const boost::asio::ip::address& address);

}  // namespace platform::ops
