// Asynchronous HTTP/1.1 client with a keep-alive connection pool per host.
//
// It sends exactly the header lines it is given (plus Host when none is given, and
// Content-Length): no User-Agent or Accept of its own. Safe for concurrent use.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

namespace asio = boost::asio;

using header_list = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive lookup of the first value of a header; empty when absent.
std::string_view find_header(const header_list& headers, std::string_view name);

struct client_request {
  std::string method = "GET";
  std::string url;       // absolute http:// URL
  header_list headers;   // sent in this order; repeated names are sent repeatedly
  std::string body;
  bool has_body = false; // send Content-Length: 0 for an empty body (POST, PUT and PATCH always do)
  // When set, the whole answer (redirects included) must have arrived by then; else the
  // exchange is given up, its connection closed, and the result is a timeout.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct client_response {
  unsigned status = 0;
  std::string status_text;  // "404 Not Found": the code and the reason phrase as received
  header_list headers;
  std::string body;         // read whole
  std::string header(std::string_view name) const { return std::string(find_header(headers, name)); }
};

struct client_result {
  std::optional<client_response> response;
  // Empty on success, else what failed, after the method and URL:
  // Get "http://127.0.0.1:1/v1/x": dial tcp 127.0.0.1:1: connect: connection refused
  std::string error;
  bool timed_out = false;  // the request's deadline passed first
  bool ok() const { return error.empty(); }
};

struct client_options {
  std::size_t max_idle_per_host = 256;
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(90)};  // idle pooled connections older are closed
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  unsigned max_redirects = 10;
  bool proxy_from_environment = true;  // HTTP_PROXY / http_proxy, NO_PROXY / no_proxy, read at construction
};

class client {
 public:
  explicit client(client_options options = {});
  ~client();
  client(const client&) = delete;
  client& operator=(const client&) = delete;

  // Sends the request on the caller's executor, following redirects (301, 302, 303: as GET
  // without a body; 307, 308: unchanged; credentials are dropped on the way to another host).
  // A status of 300 or more that is not followed is a response, not an error. A request that
  // fails on a reused connection before any answer arrived is sent once more on a new one.
  asio::awaitable<client_result> send(client_request request);

  // Connections opened so far (benchmarks and pool tests).
  std::size_t connections_opened() const;

  // Closes the idle connections past the idle timeout or closed by their peer, in the pool and
  // those the caller's io_context keeps; returns how many of them stay idle.
  asio::awaitable<std::size_t> reap_idle();
  // reap_idle every `interval`, for as long as the caller's io_context runs: without it, a
  // connection the server closed waits in CLOSE-WAIT for the next request to its host. Run one
  // on every thread that sends.
  asio::awaitable<void> reap_idle_every(std::chrono::steady_clock::duration interval);

 private:
  asio::awaitable<client_result> send_unbounded(client_request request);
  struct impl;
  std::shared_ptr<impl> impl_;
};

// The process-wide shared client.
client& default_client();

}  // namespace platform::http
