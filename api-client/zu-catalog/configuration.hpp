// The settings of one catalog client.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace platform::http {
class client;
}

namespace swagger {

struct Configuration {
  std::string BasePath;  // prefix of every operation URL: "http://" + host[:port] + "/v1"
  std::string Host;      // when non-empty, the Host header of every request
  std::string Scheme;    // not read by the request builder
  std::map<std::string, std::string> DefaultHeader;  // added to every request, after all others
  std::string UserAgent;                             // empty: no User-Agent line at all
  platform::http::client* HTTPClient = nullptr;      // null: the shared default client
  // How long each call waits for its whole answer; zero: as long as it takes.
  std::chrono::milliseconds Timeout{0};
};

}  // namespace swagger
