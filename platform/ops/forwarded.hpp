// Who sent a request: the peer, or, when the peer is a trusted proxy, the client it names.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/message.hpp>
#include <string>
#include <vector>

#include "platform/ops/networks.hpp"

namespace platform::ops {

// The client a trusted proxy named by something that is not an address: no address matches it.
inline constexpr const char* unknown_client = "unknown";

struct client_view {
  std::string address;  // the client's address as text, or unknown_client
  std::string scheme;   // "http" or "https" when a trusted proxy said so; else empty (unknown)
};

// From a peer in `trusted` only: X-Forwarded-For gives the client (the right-most address not
// itself trusted; every field of the name, in order, forms one list) and X-Forwarded-Proto the
// scheme (its right-most value, the one the nearest proxy set). From any other peer both
// headers are ignored. An entry that is not an address ends the walk: the client is then
// unknown_client, never the trusted hop that named it.
client_view client_of(const boost::beast::http::request_header<>& head,
                      const boost::asio::ip::tcp::endpoint& peer,
                      const std::vector<network>& trusted);

}  // namespace platform::ops
