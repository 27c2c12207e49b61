// A scripted stand-in for the catalog service on 127.0.0.1 and a free port: it records every
// call as received and answers it with what the running test scripted, then closes the
// connection.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct catalog_call {
  std::string request_line;  // "GET /v1/search/byWord?word=x HTTP/1.1", byte for byte
  std::string method;        // "GET"
  std::string target;        // "/v1/search/byWord?word=x"
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, in wire order
  std::string body;                                          // as long as Content-Length says

  // The first value of a header whose name matches in any case; empty when there is none.
  std::string header(std::string_view name) const;
  // Every value of the headers of exactly this name.
  std::vector<std::string> values(std::string_view name) const;
};

struct catalog_reply {
  unsigned status = 200;  // with its usual reason phrase
  std::string body;
  std::string content_type = "application/json";  // no Content-Type field when empty
  std::optional<std::string> raw = std::nullopt;  // see raw_reply
};

// A reply sent byte for byte (a garbage answer, one cut short) before the connection closes.
catalog_reply raw_reply(std::string bytes);

class scripted_catalog {
 public:
  using script_fn = std::function<catalog_reply(const catalog_call&)>;

  scripted_catalog();  // listening once constructed
  ~scripted_catalog();
  scripted_catalog(const scripted_catalog&) = delete;
  scripted_catalog& operator=(const scripted_catalog&) = delete;

  unsigned short port() const;

  // From now on every call gets what the script makes of it, or the one reply; the calls
  // recorded so far are forgotten. Before any script, or after an empty one, calls get 404.
  void script(script_fn script);
  void answer(catalog_reply reply);

  // The calls since the last script, in the order they arrived.
  std::vector<catalog_call> calls() const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

// A loopback port on which nothing listens (for a catalog that is down).
unsigned short closed_port();

}  // namespace test_support
