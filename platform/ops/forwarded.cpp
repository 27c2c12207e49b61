#include "platform/ops/forwarded.hpp"

#include <string_view>

#include "platform/text/ascii.hpp"
#include "platform/text/http_space.hpp"

namespace platform::ops {

namespace {

namespace ip = boost::asio::ip;

// The comma-separated values of every field of one name, in wire order.
std::vector<std::string_view> list_values(const boost::beast::http::request_header<>& head,
                                          std::string_view name) {
  std::vector<std::string_view> out;
  const auto [first, last] = head.equal_range(name);
  for (auto field = first; field != last; ++field) {
    std::string_view rest = field->value();
    for (;;) {
      const auto comma = rest.find(',');
      // Empty items are dropped, so "a,,b" gives the same two values as "a, b".
      if (auto value = platform::text::trim_http_space(rest.substr(0, comma)); !value.empty()) out.push_back(value);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return out;
}

// An X-Forwarded-For entry: an address, an IPv6 one possibly in brackets.
std::optional<ip::address> entry_address(std::string_view entry) {
  if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']')
    entry = entry.substr(1, entry.size() - 2);
  boost::system::error_code ec;
  auto a = ip::make_address(std::string(entry), ec);
  if (ec) return std::nullopt;
  return a;
}

std::string address_text(const ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return ip::make_address_v4(ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

}  // namespace

client_view client_of(const boost::beast::http::request_header<>& head,
                      const ip::tcp::endpoint& peer, const std::vector<network>& trusted) {
  client_view out{address_text(peer.address()), {}};
  if (!contains(trusted, peer.address())) return out;
  const auto hops = list_values(head, "X-Forwarded-For");
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    const auto address = entry_address(*hop);
    // A trusted hop named a peer it could not tell: that peer is nobody to be trusted, least of
    // all the proxy itself.
    if (!address) {
      out.address = unknown_client;
      break;
    }
    out.address = address_text(*address);
    if (!contains(trusted, *address)) break;
  }
  if (const auto protos = list_values(head, "X-Forwarded-Proto"); !protos.empty()) {
    if (text::iequals(protos.back(), "https"))
      out.scheme = "https";
    else if (text::iequals(protos.back(), "http"))
      out.scheme = "http";
  }
  return out;
}

}  // namespace platform::ops
