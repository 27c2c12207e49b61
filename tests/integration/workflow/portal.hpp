// The portal assembled in-process on a loopback port, run from a fresh working directory
// (where graph.xml lands), with everything it prints captured by stream.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/client.hpp"

namespace workflow_test {

struct Printed {
  std::vector<std::string> out;  // standard output
  std::vector<std::string> err;  // standard error
};

class Portal {
 public:
  Portal();   // changes the working directory to a new temporary one
  ~Portal();  // back to the previous one, the temporary one removed

  // One request; the answer must come within a bounded time.
  platform::http::client_response Send(const std::string& method, const std::string& target,
                                       const std::string& form_body = "", bool has_body = false);
  Printed TakePrinted();
  const std::filesystem::path& workdir() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace workflow_test
