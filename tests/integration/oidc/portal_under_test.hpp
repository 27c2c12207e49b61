// The portal's application in-process on 127.0.0.1 (any free port), with the real route
// table, controllers and templates, and its standard output captured.
#pragma once

#include "platform/web/application.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace oidc_test {

class portal_under_test {
 public:
  explicit portal_under_test(std::string client_secret);
  ~portal_under_test();

  std::string url(std::string_view path) const;
  std::vector<std::string> printed() const;  // lines written to standard output, in order
  void clear_printed();

 private:
  std::unique_ptr<platform::web::application> app_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace oidc_test
