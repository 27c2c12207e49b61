// The portal application assembled in-process as main.cpp assembles it, on a loopback port,
// with the real templates and its catalog client pointed at a given catalog port.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/http/client.hpp"

namespace browse_test {

class Portal {
 public:
  explicit Portal(unsigned short catalog_port);
  ~Portal();

  // One request to the portal; redirects are not followed.
  platform::http::client_response Get(const std::string& target);
  platform::http::client_response Post(const std::string& target, std::string form_body = "");

  // Points the shared catalog client at another port (e.g. one where nothing listens).
  static void UseCatalogPort(unsigned short port);

  // The log lines written since the last call, and the warnings among them.
  std::vector<std::string> TakeLog();
  static std::vector<std::string> Warnings(const std::vector<std::string>& lines);

 private:
  platform::http::client_response Send(platform::http::client_request request);
  struct impl;
  std::unique_ptr<impl> impl_;
};

// A loopback port on which nothing listens.
unsigned short ClosedPort();

}  // namespace browse_test
