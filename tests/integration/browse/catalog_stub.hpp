// A scripted stand-in for the catalog service on a loopback port: it records every call and
// answers what the running test scripted.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browse_test {

struct CatalogCall {
  std::string method;
  std::string target;         // "/v1/search/byWord?word=x"
  std::string authorization;  // the Authorization header as received
};

struct CatalogReply {
  unsigned status = 200;
  std::string body;
  std::string content_type = "application/json";
};

class CatalogStub {
 public:
  using Script = std::function<CatalogReply(const CatalogCall&)>;

  CatalogStub();  // listening on 127.0.0.1, any free port
  ~CatalogStub();

  unsigned short port() const;
  // Replaces the script and forgets the calls recorded so far.
  void script(Script s);
  std::vector<CatalogCall> calls() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace browse_test
