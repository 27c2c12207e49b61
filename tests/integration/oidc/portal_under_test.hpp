// The portal in-process with the given client secret, its standard output captured.
#pragma once

#include "tests/support/in_process_portal.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace oidc_test {

class portal_under_test {
 public:
  explicit portal_under_test(std::string client_secret);

  std::string url(std::string_view path) const { return portal_.url(path); }
  std::vector<std::string> printed();  // lines written to standard output, in order
  void clear_printed();

 private:
  test_support::in_process_portal portal_;
  std::vector<std::string> printed_;
};

}  // namespace oidc_test
