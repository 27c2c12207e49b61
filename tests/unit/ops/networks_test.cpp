// Address lists: parsing and membership of both families.
#include "platform/ops/networks.hpp"

#include <gtest/gtest.h>

namespace {

using platform::ops::contains;
using platform::ops::parse_networks;

// A list that does not parse is recorded as a failure with its error text, and the answer is then
// false. The check does not end the function, so the && is what keeps an empty result from being
// dereferenced.
bool listed(const std::string& list, const std::string& address) {
  std::string error;
  auto networks = parse_networks(list, error);
  EXPECT_TRUE(networks) << error;
  return networks && contains(*networks, boost::asio::ip::make_address(address));
}

TEST(Networks, Membership) {
  struct row {
    const char* list;
    const char* address;
    bool in;
  };
  const row rows[] = {
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.5", "192.168.1.5", true},
      {"192.168.1.5", "192.168.1.6", false},
      {"172.16.0.0/12", "172.31.255.255", true},
      {"172.16.0.0/12", "172.32.0.0", false},
      {"10.1.2.3/31", "10.1.2.2", true},
      {"10.1.2.3/31", "10.1.2.4", false},
      {"0.0.0.0/0", "203.0.113.9", true},
      {"0.0.0.0/0", "2001:db8::1", false},      // an IPv4 list holds no IPv6 address
      {"127.0.0.1", "::ffff:127.0.0.1", true},  // an IPv4-mapped peer counts as IPv4
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"::1", "::1", true},
      {"10.0.0.1, 10.0.0.2  10.0.0.3", "10.0.0.3", true},
      {"", "127.0.0.1", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(listed(r.list, r.address), r.in) << r.list << " / " << r.address;
}

TEST(Networks, BadEntriesAreNamed) {
  for (const char* bad : {"10.0.0.0/33", "::/129", "10.0.0.0/", "10.0.0/8", "example.org",
                          "10.0.0.1/8x", "1.2.3.4/-1"}) {
    std::string error;
    // A valid entry comes first: one bad entry makes the whole list fail, and the error must quote
    // that entry.
    EXPECT_FALSE(parse_networks(std::string("127.0.0.1, ") + bad, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

}  // namespace
