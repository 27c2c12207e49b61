// A synchronous HTTP user agent for the tests: one connection per request, cookies kept like a
// browser keeps them (per host, any port, by path), redirects left to the test.
#pragma once

#include "platform/http/client.hpp"

#include <optional>
#include <string>
#include <vector>

namespace oidc_test {

struct cookie {
  std::string host, name, value, path;
};

class test_browser {
 public:
  platform::http::client_response get(const std::string& url);
  platform::http::client_response post_form(const std::string& url, const std::string& body);
  platform::http::client_response send(platform::http::client_request req);

  std::optional<std::string> cookie_value(const std::string& name) const;  // of any host
  // A cookie for the host of `url`, with the path "/".
  void set_cookie(const std::string& url, const std::string& name, const std::string& value);
  void forget_cookies() { jar_.clear(); }

  // An absolute URL for a Location header, resolved against the request URL.
  static std::string resolve(const std::string& base, const std::string& location);

 private:
  void remember(const std::string& url, const platform::http::client_response& res);
  std::string cookie_header(const std::string& url) const;

  std::vector<cookie> jar_;
};

// The value of a query parameter of a URL; empty when absent.
std::string query_param(const std::string& url, const std::string& name);

}  // namespace oidc_test
