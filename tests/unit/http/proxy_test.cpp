// Which requests go through the proxy named by the environment.
#include "platform/http/proxy.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::http::detail::proxy_settings;
using platform::http::detail::select_proxy;

TEST(http_proxy, no_proxy_and_loopback_decide_who_goes_direct) {
  struct row {
    std::string no_proxy;
    std::string host;
    unsigned short port;
    bool proxied;
  };
  const std::vector<row> rows = {
      {"", "catalog.example", 80, true},
      {"", "localhost", 80, false},
      {"", "127.0.0.1", 8080, false},
      {"", "127.8.9.1", 80, false},
      {"", "::1", 80, false},
      {"*", "catalog.example", 80, false},
      {"catalog.example", "catalog.example", 80, false},
      {"catalog.example", "api.catalog.example", 80, false},
      {"catalog.example", "badcatalog.example", 80, true},
      {".catalog.example", "api.catalog.example", 80, false},
      {".catalog.example", "catalog.example", 80, true},
      {"*.catalog.example", "api.catalog.example", 80, false},
      {" other.example , CATALOG.example ", "catalog.example", 80, false},
      {"catalog.example:8080", "catalog.example", 8080, false},
      {"catalog.example:8080", "catalog.example", 80, true},
      {"10.0.0.0/8", "10.1.2.3", 80, false},
      {"10.0.0.0/8", "11.1.2.3", 80, true},
      {"10.0.0.0/8", "catalog.example", 80, true},
      {"192.168.1.5", "192.168.1.5", 80, false},
      {"192.168.1.5", "192.168.1.6", 80, true},
      {"[2001:db8::1]:80", "2001:db8::1", 80, false},
      {"2001:db8::/32", "2001:db8::7", 80, false},
  };
  for (const auto& r : rows) {
    proxy_settings settings{"http://proxy.example:3128", r.no_proxy};
    std::string error;
    auto proxy = select_proxy(settings, r.host, r.port, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(proxy.has_value(), r.proxied) << "NO_PROXY=" << r.no_proxy << " host=" << r.host << ":" << r.port;
  }
}

TEST(http_proxy, reads_the_proxy_address) {
  struct row {
    std::string setting;
    std::string host;
    unsigned short port;
    std::string authorization;
    std::string error;
  };
  const std::vector<row> rows = {
      {"http://proxy.example:3128", "proxy.example", 3128, "", ""},
      {"proxy.example:3128", "proxy.example", 3128, "", ""},
      {"http://proxy.example", "proxy.example", 80, "", ""},
      {"http://[::1]:3128", "::1", 3128, "", ""},
      {"http://al%20ice:s3cret@proxy.example:3128", "proxy.example", 3128, "Basic YWwgaWNlOnMzY3JldA==", ""},
      {"socks5://proxy.example:1080", "", 0, "", "proxy scheme \"socks5\" is not supported"},
      {"http://", "", 0, "", "invalid proxy address \"http://\""},
  };
  for (const auto& r : rows) {
    std::string error;
    auto proxy = select_proxy(proxy_settings{r.setting, ""}, "catalog.example", 80, error);
    EXPECT_EQ(error, r.error) << r.setting;
    ASSERT_EQ(proxy.has_value(), r.error.empty()) << r.setting;
    if (!proxy) continue;
    EXPECT_EQ(proxy->host, r.host) << r.setting;
    EXPECT_EQ(proxy->port, r.port) << r.setting;
    EXPECT_EQ(proxy->authorization, r.authorization) << r.setting;
  }
}

TEST(http_proxy, no_setting_means_direct) {
  std::string error;
  EXPECT_FALSE(select_proxy(proxy_settings{}, "catalog.example", 80, error));
  EXPECT_TRUE(error.empty());
}

}  // namespace
