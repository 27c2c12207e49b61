/*
 * Runs a small HTTP server on a thread of its own, so that a test can send real requests and then
 * look at what arrived. An accept loop starts a coroutine per connection, which reads the head and
 * body, gets the reply bytes from the current answer function, records the call and writes the
 * bytes back. The test's thread and the server thread share that function and the list of calls,
 * both guarded by one mutex. Fixed replies are turned into bytes once, scripted ones on each call.
 */
#include "tests/support/scripted_catalog.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>

#include <charconv>
#include <mutex>
#include <thread>

#include <strings.h>

namespace test_support {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Large enough for the longest search word the tests send.
constexpr std::size_t head_cap = 8 * 1024 * 1024;

using answer_fn = std::function<std::shared_ptr<const std::string>(const catalog_call&)>;

// The sizes must agree first: the views need not end in a zero, so the comparison is bounded by
// their common length.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The request line and header fields of a head that ends in its blank line.
catalog_call parse_head(std::string_view head) {
  // For "GET /v1/x HTTP/1.1" the spaces are at 3 and 9, so the target is the 5 characters from 4
  // on. Without a second space the count runs past the end and substr takes the rest; without any
  // space the whole line is the method and the target stays empty.
  catalog_call call;
  std::size_t end = head.find("\r\n");
  call.request_line = std::string(head.substr(0, end));
  const std::size_t space = call.request_line.find(' ');
  call.method = call.request_line.substr(0, space);
  if (space != std::string::npos) {
    const std::size_t next = call.request_line.find(' ', space + 1);
    call.target = call.request_line.substr(space + 1, next - space - 1);
  }
  // Each round starts after the previous CRLF and stops at the blank line. A line without a colon
  // is kept as a name with an empty value.
  for (std::size_t at = end + 2; at < head.size(); at = end + 2) {
    end = head.find("\r\n", at);
    const std::string_view line = head.substr(at, end - at);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    call.headers.emplace_back(std::string(line.substr(0, colon)),
                              colon == std::string_view::npos
                                  ? std::string()
                                  : std::string(trimmed(line.substr(colon + 1))));
  }
  return call;
}

// from_chars leaves the length at 0 when the field is missing, is no number or is too large for
// the type, so such a call counts as having no body.
std::size_t content_length(const catalog_call& call) {
  const std::string value = call.header("Content-Length");
  std::size_t length = 0;
  std::from_chars(value.data(), value.data() + value.size(), length);
  return length;
}

// A raw reply skips the status line and fields altogether. Otherwise the length is computed from
// the body: the 404 reply below gets Content-Length 24.
std::string encode(const catalog_reply& reply) {
  if (reply.raw) return *reply.raw;
  const auto reason =
      boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(reply.status));
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(reason) + "\r\n";
  if (!reply.content_type.empty()) out += "Content-Type: " + reply.content_type + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + reply.body;
}

const catalog_reply not_scripted{404, R"({"error":"not scripted"})"};

// Encodes once, up front; the returned function hands out the same shared bytes for every call.
answer_fn always(const catalog_reply& reply) {
  return [bytes = std::make_shared<const std::string>(encode(reply))](const catalog_call&) {
    return bytes;
  };
}

}  // namespace

catalog_reply raw_reply(std::string bytes) {
  catalog_reply reply;
  reply.raw = std::move(bytes);
  return reply;
}

std::string catalog_call::header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (same_name(n, name)) return v;
  return {};
}

std::vector<std::string> catalog_call::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : headers)
    if (n == name) out.push_back(v);
  return out;
}

// The acceptor needs io before it and port reads the acceptor, so these members must stay in this
// order. Port 0 lets the system pick a free port, which is then read back.
struct scripted_catalog::impl {
  asio::io_context io;
  tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  const unsigned short port = acceptor.local_endpoint().port();
  mutable std::mutex mutex;
  answer_fn answer = always(not_scripted);
  std::vector<catalog_call> calls;
  std::thread thread;

  asio::awaitable<void> accept_loop() {
    for (;;) {
      tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
      // The socket moves into a coroutine of its own, so a slow client does not hold up the next
      // accept.
      asio::co_spawn(io, serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(tcp::socket socket) {
    try {
      std::string buffer;
      // The read may go past the blank line and take in part of the body; head_end counts only up
      // to and including the blank line.
      const std::size_t head_end = co_await asio::async_read_until(
          socket, asio::dynamic_buffer(buffer, head_cap), "\r\n\r\n", asio::use_awaitable);
      catalog_call call = parse_head(std::string_view(buffer).substr(0, head_end));
      const std::size_t length = content_length(call);
      // Fetches just what is still missing: with a head of 120 bytes, a length of 50 and 150 bytes
      // in the buffer, 20 more are read.
      if (buffer.size() < head_end + length) {
        co_await asio::async_read(socket, asio::dynamic_buffer(buffer),
                                  asio::transfer_exactly(head_end + length - buffer.size()),
                                  asio::use_awaitable);
      }
      call.body = buffer.substr(head_end, length);
      std::shared_ptr<const std::string> bytes;
      {
        // Answering and recording happen under one lock, so a change of script falls wholly before
        // or after a call. The script runs with the mutex held and therefore must not call back
        // into this object. The call is recorded before the reply is sent, so a client that has
        // its reply can count on finding the call in the list.
        std::lock_guard lock(mutex);
        bytes = answer(call);
        calls.push_back(std::move(call));
      }
      // The write runs outside the lock; the shared pointer keeps the bytes alive even if the test
      // replaces the answer meanwhile.
      co_await asio::async_write(socket, asio::buffer(*bytes), asio::use_awaitable);
      socket.shutdown(tcp::socket::shutdown_send);
    } catch (const std::exception&) {
      // A client that went away, or a head over the cap: nothing to record or answer.
    }
  }
};

// The acceptor already listens by now, so a client may connect before the thread gets to run.
scripted_catalog::scripted_catalog() : impl_(std::make_unique<impl>()) {
  asio::co_spawn(impl_->io, impl_->accept_loop(), asio::detached);
  impl_->thread = std::thread([self = impl_.get()] { self->io.run(); });
}

// The thread must be joined before impl_ goes, because it runs on the io_context in there.
// Connections still open are dropped without an answer.
scripted_catalog::~scripted_catalog() {
  impl_->io.stop();
  impl_->thread.join();
}

unsigned short scripted_catalog::port() const { return impl_->port; }

void scripted_catalog::script(script_fn script) {
  if (!script) return answer(not_scripted);
  // The script is called and its reply encoded on the server thread, once per call.
  answer_fn answer = [script = std::move(script)](const catalog_call& call) {
    return std::make_shared<const std::string>(encode(script(call)));
  };
  std::lock_guard lock(impl_->mutex);
  impl_->answer = std::move(answer);
  impl_->calls.clear();
}

void scripted_catalog::answer(catalog_reply reply) {
  answer_fn answer = always(reply);
  std::lock_guard lock(impl_->mutex);
  impl_->answer = std::move(answer);
  impl_->calls.clear();
}

// Returns a copy, so the test can go through it while further calls come in.
std::vector<catalog_call> scripted_catalog::calls() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->calls;
}

unsigned short closed_port() {
  asio::io_context io;
  tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
  return probe.local_endpoint().port();  // closed again when the probe goes
}

}  // namespace test_support
