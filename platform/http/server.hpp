// HTTP/1.1 server: one listener, one coroutine per connection, N threads each running an
// io_context of its own; accepted connections are dealt out to them in turn.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/empty_body.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/memory_file.hpp"

namespace platform::http {

namespace asio = boost::asio;
namespace beast = boost::beast;

struct server_request {
  beast::http::request_header<> head;  // method, target, version, fields
  std::string body;                    // the whole body, unless it was spooled
  // Multipart bodies are spooled to this file instead of memory; removed after the exchange.
  std::optional<std::filesystem::path> body_file;
  asio::ip::tcp::endpoint remote;
};

struct server_response {
  unsigned status = 200;
  beast::http::fields headers;
  std::string body;
  // When set, the body is this text shared with a cache, sent without a copy; `body` is then ignored.
  std::shared_ptr<const std::string> shared_body;
  // When set beside shared_body: the same bytes as a memory file, which the kernel sends from
  // there (sendfile) without a copy.
  std::shared_ptr<const memory_file> shared_file;
  // When set, the body is this file's content (static files); `body` is then ignored.
  std::optional<std::filesystem::path> file;
  bool close = false;  // close the connection after this answer

  std::string_view body_text() const { return shared_body ? std::string_view(*shared_body) : std::string_view(body); }
};

// The largest unread body the server drops to keep a connection open after answering early.
inline constexpr std::size_t droppable_body = 64 * 1024;

// What answer_before_body decides from a request's head.
struct head_decision {
  std::optional<server_response> answer;  // sent at once, before any of the body
  std::uint64_t body_limit = std::numeric_limits<std::uint64_t>::max();  // else: the most read
};

struct server_options {
  std::string address = "0.0.0.0";
  unsigned short port = 8080;  // 0 picks a free port (tests)
  unsigned threads = 0;        // 0: the number of cores
  std::size_t header_limit = 64 * 1024;                    // larger headers: 431
  std::size_t body_limit = 64ull * 1024 * 1024;            // larger bodies: 413
  std::size_t multipart_limit = 1024ull * 1024 * 1024;     // multipart/form-data bodies
  std::chrono::milliseconds header_timeout{std::chrono::seconds(20)};  // to read a request head
  std::chrono::milliseconds body_timeout{std::chrono::seconds(300)};   // to read a body
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(75)};    // between keep-alive requests
  // The longest a client may take no byte of an answer: one that does not read is let go then.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(30)};
  // The most of an answer's body a connection keeps in memory beyond what the socket took; the
  // rest waits in an unnamed spool file, so a client that does not read holds no page in memory.
  std::size_t unsent_in_memory = 64 * 1024;
  // Where multipart uploads and the unsent rest of large answers are spooled.
  std::filesystem::path spool_directory = std::filesystem::temp_directory_path();
  // The answers the server makes itself (400, 404, 413, 431, 500). Empty: a short plain text.
  std::function<server_response(unsigned status)> error_response;
  // Called for a request that carries a body once its head is read, before any of the body: an
  // answer it gives is sent at once, and the body is never kept (one of at most droppable_body
  // bytes announced by its length is read and dropped so that the connection goes on; any other
  // ends the connection). Else the body is read, up to the limit it gives (a longer one: 413),
  // and the request handed to the handler. Empty: every body is read.
  std::function<head_decision(const beast::http::request_header<>& head)> answer_before_body;
};

// Handlers run on the server's threads and may suspend (e.g. waiting on another service).
// An exception escaping a handler is answered 500 and logged at the critical level.
using handler = std::function<asio::awaitable<server_response>(server_request&)>;

class server {
 public:
  server(server_options options, handler h);
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  // Opens the listening socket; false with an error text when it cannot.
  bool listen(std::string& error);
  unsigned short port() const;  // the bound port, after listen()

  // Serves on the configured number of threads until stop(); listen() must have succeeded.
  void run();
  // Like run(), on background threads; returns at once (tests, demo programs).
  void start();
  void stop();  // ends run(); safe from any thread

  // A graceful end: stops accepting (new connections are refused), closes the connections
  // that wait for a request, lets the others finish the exchange they are in (their answers
  // say Connection: close), then stop()s once none is left or the timeout has passed. Runs on
  // context().
  asio::awaitable<void> drain(std::chrono::milliseconds timeout);
  bool draining() const;
  std::size_t open_connections() const;

  // The context the listener runs on, for the server's own background tasks.
  asio::io_context& context();
  // Starts a coroutine made by `task` on every thread's context, for upkeep each thread does
  // for itself (the client connections it keeps). They end when the server stops.
  void spawn_on_every_thread(const std::function<asio::awaitable<void>()>& task);

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace platform::http
