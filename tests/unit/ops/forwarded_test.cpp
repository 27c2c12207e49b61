// Which client and scheme a request's forwarding headers are believed to name.
#include "platform/ops/forwarded.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace ip = boost::asio::ip;
namespace bhttp = boost::beast::http;

TEST(Forwarded, OnlyTrustedPeersAreBelieved) {
  std::string error;
  const auto trusted = *platform::ops::parse_networks("127.0.0.2, 10.0.0.0/8", error);
  struct row {
    const char* peer;
    std::vector<const char*> forwarded_for;  // one field each
    const char* proto;                       // nullptr: no field
    const char* address;
    const char* scheme;
  };
  const row rows[] = {
      // An untrusted peer: both headers ignored.
      {"127.0.0.3", {"203.0.113.9"}, "https", "127.0.0.3", ""},
      // A trusted proxy names the client.
      {"127.0.0.2", {"203.0.113.9"}, "https", "203.0.113.9", "https"},
      {"127.0.0.2", {"203.0.113.9"}, "http", "203.0.113.9", "http"},
      {"127.0.0.2", {}, nullptr, "127.0.0.2", ""},
      // The right-most untrusted entry is the client: what the client itself wrote is further left.
      {"127.0.0.2", {"198.51.100.7, 203.0.113.9"}, nullptr, "203.0.113.9", ""},
      {"127.0.0.2", {"198.51.100.7, 203.0.113.9, 10.1.1.1"}, nullptr, "203.0.113.9", ""},
      // Several fields form one list.
      {"127.0.0.2", {"198.51.100.7", "203.0.113.9, 10.1.1.1"}, nullptr, "203.0.113.9", ""},
      // Every hop trusted: the left-most.
      {"127.0.0.2", {"10.3.3.3, 10.1.1.1"}, nullptr, "10.3.3.3", ""},
      // A hop a trusted proxy could not name is an unknown client, never the proxy itself.
      {"127.0.0.2", {"203.0.113.9, not-an-address, 10.1.1.1"}, nullptr, "unknown", ""},
      {"127.0.0.2", {"unknown"}, nullptr, "unknown", ""},
      {"127.0.0.2", {"203.0.113.9, 127.0.0.1:443"}, nullptr, "unknown", ""},
      {"127.0.0.2", {"203.0.113.9", "_hidden"}, nullptr, "unknown", ""},
      // Garbage left of an untrusted client is that client's own writing: it counts for nothing.
      {"127.0.0.2", {"not-an-address, 203.0.113.9"}, nullptr, "203.0.113.9", ""},
      {"127.0.0.2", {"[2001:db8::7]"}, nullptr, "2001:db8::7", ""},
      // The nearest proxy's scheme counts; an unknown scheme is none.
      {"127.0.0.2", {}, "http, https", "127.0.0.2", "https"},
      {"127.0.0.2", {}, "HTTPS", "127.0.0.2", "https"},
      {"127.0.0.2", {}, "gopher", "127.0.0.2", ""},
      // An IPv4-mapped peer is shown, and trusted, as IPv4.
      {"::ffff:127.0.0.2", {"203.0.113.9"}, nullptr, "203.0.113.9", ""},
      {"::ffff:127.0.0.9", {"203.0.113.9"}, nullptr, "127.0.0.9", ""},
  };
  for (const auto& r : rows) {
    bhttp::request_header<> head;
    for (const char* value : r.forwarded_for) head.insert("X-Forwarded-For", value);
    if (r.proto) head.insert("X-Forwarded-Proto", r.proto);
    const auto client = platform::ops::client_of(head, {ip::make_address(r.peer), 40000}, trusted);
    EXPECT_EQ(client.address, r.address)
        << r.peer << " " << (r.forwarded_for.empty() ? "" : r.forwarded_for[0]);
    EXPECT_EQ(client.scheme, r.scheme) << r.peer << " " << (r.proto ? r.proto : "");
  }
}

}  // namespace
