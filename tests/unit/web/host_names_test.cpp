// Which Host fields name the server, and the hosts of fields and URLs.
#include "platform/web/host_names.hpp"

#include <gtest/gtest.h>

namespace {

using platform::web::host_names;

// Names in the list, loopback names and literal IP addresses are accepted, and so is an empty
// field. A listed name counts as a whole: with portal.example.org in the list, neither its parent
// example.org nor a longer name that begins with it gets through.
TEST(HostNames, TheListedNamesLoopbackNamesAndAddressesOnly) {
  // One name is given with capitals and a closing dot, yet the rows ask for it in lower case and
  // without the dot, so both sides have to be normalised before they are compared.
  const host_names names({"Portal.Example.org.", "intranet"});
  const std::pair<const char*, bool> rows[] = {
      {"portal.example.org", true},
      {"PORTAL.EXAMPLE.ORG:8443", true},
      {"portal.example.org.", true},
      {"intranet:80", true},
      {"localhost", true},
      {"localhost.:8080", true},
      {"a.b.localhost", true},
      {"127.0.0.1", true},
      {"127.9.9.9:80", true},
      {"[::1]", true},
      {"[::1]:8080", true},
      {"10.0.0.5:8080", true},
      {"[2001:db8::1]", true},
      {"", true},
      {"evil.example", false},
      {"portal.example.org.evil.example", false},
      {"localhost.evil.example", false},
      {"notlocalhost", false},
      {"example.org", false},
      {"portal.example.org:80x", false},
      {"portal example.org", false},
      {"[::1", false},
      {"[evil.example]", false},
      {"user@portal.example.org", false},
      {"[::1]x", false},
  };
  for (const auto& [field, allowed] : rows) EXPECT_EQ(names.allows(field), allowed) << field;
}

TEST(HostNames, AnEmptyListTakesEveryHost) {
  EXPECT_TRUE(host_names({}).allows("evil.example"));
  // A list holding just an empty name counts as an empty list.
  EXPECT_TRUE(host_names({""}).allows("evil.example"));
}

TEST(HostNames, TheHostOfAUrl) {
  const std::pair<const char*, const char*> rows[] = {
      {"https://Portal.Example.org/", "portal.example.org"},
      {"http://127.0.0.1:8080", "127.0.0.1"},
      {"http://[::1]:8080/x?y", "::1"},
      {"https://user@portal.example.org:443#top", "portal.example.org"},
      {"portal.example.org", ""},
      {"", ""},
  };
  for (const auto& [url, host] : rows) EXPECT_EQ(platform::web::url_host(url), host) << url;
}

}  // namespace
