// Parsing of request URLs into where a request goes and what its request line names.
#include "platform/http/request_head.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::http::detail::parse_target;
using platform::http::detail::target;

TEST(http_request_target, splits_urls_into_connection_and_request_line) {
  struct row {
    std::string url;
    std::string host;
    unsigned short port;
    std::string authority;
    std::string origin_form;
  };
  const std::vector<row> rows = {
      {"http://127.0.0.1:49618/v1/search/byWord?word=a+b", "127.0.0.1", 49618, "127.0.0.1:49618",
       "/v1/search/byWord?word=a+b"},
      {"http://catalog.example", "catalog.example", 80, "catalog.example", "/"},
      {"HTTP://catalog.example:8080/a%20b#frag", "catalog.example", 8080, "catalog.example:8080", "/a%20b"},
      {"http://[::1]:8080/x?", "::1", 8080, "[::1]:8080", "/x?"},
      {"http://user:pw@h/p", "h", 80, "h", "/p"},
  };
  for (const auto& r : rows) {
    target t;
    std::string error;
    ASSERT_TRUE(parse_target(r.url, t, error)) << r.url << ": " << error;
    EXPECT_EQ(t.host, r.host) << r.url;
    EXPECT_EQ(t.port, r.port) << r.url;
    EXPECT_EQ(t.authority, r.authority) << r.url;
    EXPECT_EQ(t.origin_form, r.origin_form) << r.url;
  }
}

TEST(http_request_target, refuses_what_it_cannot_send) {
  struct row {
    std::string url;
    std::string error;
  };
  const std::vector<row> rows = {
      {"https://catalog.example/", "https is not supported (plain http:// only)"},
      {"ws://catalog.example/", "unsupported protocol scheme \"ws\""},
      {"http:///path", "no host in request URL"},
      {"http://h:99999/", "invalid port \"99999\" in request URL"},
  };
  for (const auto& r : rows) {
    target t;
    std::string error;
    EXPECT_FALSE(parse_target(r.url, t, error)) << r.url;
    EXPECT_EQ(error, r.error) << r.url;
  }
}

}  // namespace
