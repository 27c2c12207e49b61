// A deliberately plain HTTP/1.1 client for tests: one request per connection, sent as given
// (any method, any target bytes), the answer read until the server closes.
#pragma once

#include <map>
#include <string>
#include <string_view>

struct raw_response {
  unsigned status = 0;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// Sends `method target` with the extra header lines (each ending in "\r\n") and the body;
// Host, Connection: close and Content-Length (when there is a body) are added. Throws on a
// socket error or after a 10 s time-out.
raw_response raw_request(unsigned short port, std::string_view method, std::string_view target,
                         std::string_view headers = {}, std::string_view body = {});
