// The portal in-process, run from a fresh working directory (where graph.xml lands), with
// everything it prints captured by stream.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/in_process_portal.hpp"

namespace workflow_test {

struct Printed {
  std::vector<std::string> out;  // standard output
  std::vector<std::string> err;  // standard error
};

class Portal {
 public:
  Portal();

  // One request; the answer must come within a bounded time.
  platform::http::client_response Send(const std::string& method, const std::string& target,
                                       const std::string& form_body = "", bool has_body = false);
  Printed TakePrinted();
  const std::filesystem::path& workdir() const { return workdir_.path(); }

 private:
  test_support::temporary_working_directory workdir_{"zuscout-workflow-"};
  test_support::in_process_portal portal_;
};

}  // namespace workflow_test
