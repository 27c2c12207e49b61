// The portal in-process with the real templates, its catalog client pointed at a given port.
#pragma once

#include <string>
#include <vector>

#include "tests/support/in_process_portal.hpp"

namespace browse_test {

class Portal {
 public:
  explicit Portal(unsigned short catalog_port);

  // One request to the portal; redirects are not followed.
  platform::http::client_response Get(const std::string& target);
  platform::http::client_response Post(const std::string& target, std::string form_body = "");

  // Points the shared catalog client at another port (e.g. one where nothing listens).
  static void UseCatalogPort(unsigned short port) { test_support::use_catalog_port(port); }

  // The log lines written since the last call, and the warnings among them.
  std::vector<std::string> TakeLog() { return test_support::texts(portal_.take_lines()); }
  static std::vector<std::string> Warnings(const std::vector<std::string>& lines) {
    return test_support::warnings(lines);
  }

 private:
  test_support::in_process_portal portal_;
};

// A loopback port on which nothing listens.
unsigned short ClosedPort();

}  // namespace browse_test
