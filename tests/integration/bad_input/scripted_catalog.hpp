// A stand-in for the catalog service on a loopback port that records each request's bytes
// exactly as received and answers every request with the scripted bytes, then closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace bad_input_test {

struct CatalogAnswer {
  unsigned status = 200;
  std::string body;
  std::string content_type = "application/json; charset=utf-8";
};

class ScriptedCatalog {
 public:
  ScriptedCatalog();  // listening on 127.0.0.1, any free port
  ~ScriptedCatalog();

  unsigned short port() const;
  // Every request from now on gets this answer; the requests recorded so far are forgotten.
  void Answer(CatalogAnswer answer);
  // Each request's head (request line and fields) as received.
  std::vector<std::string> Requests() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace bad_input_test
