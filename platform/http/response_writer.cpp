#include "platform/http/response_writer.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_suffix.hpp>
#include <boost/beast/http/status.hpp>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <optional>

#include "platform/http/spool_file.hpp"
#include "platform/text/http_date.hpp"

namespace platform::http::detail {
namespace {

namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

// Files up to this size go out with their headers in one write; larger ones by sendfile(2).
constexpr std::uint64_t inline_file_limit = 64 * 1024;
constexpr std::size_t sendfile_chunk = 1u << 30;

bool status_without_body(unsigned status) { return status / 100 == 1 || status == 204 || status == 304; }

void append_number(std::string& out, std::uint64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// A line break inside a value would end the header line early and start a header of the
// value's choosing, so breaks become spaces.
void append_value(std::string& out, std::string_view value) {
  const auto is_break = [](char c) { return c == '\r' || c == '\n'; };
  if (std::none_of(value.begin(), value.end(), is_break)) {
    out.append(value);
    return;
  }
  for (char c : value) out.push_back(is_break(c) ? ' ' : c);
}

// The Date of an answer made now; formatted once a second per thread.
std::string_view date_now() {
  thread_local std::time_t formatted_at = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != formatted_at) {
    text = platform::text::format_http_date(now);
    formatted_at = now;
  }
  return text;
}

// Status line and header lines, with a Date unless the answer has one. The server owns the
// framing: Content-Length (of the body
// even when it is not sent, as for HEAD) and Connection are its own, except that a 304
// keeps the length of the representation it stands for.
void write_head_text(std::string& out, const server_response& res, const answer_form& form,
                     std::uint64_t body_size) {
  out.clear();
  out.append(form.version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ");
  append_number(out, res.status);
  out.push_back(' ');
  const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(res.status));
  if (bhttp::int_to_status(res.status) != bhttp::status::unknown) out.append(reason);
  out.append("\r\n");
  for (const auto& f : res.headers) {
    const auto name = f.name();
    if (name == bhttp::field::connection || name == bhttp::field::transfer_encoding ||
        (name == bhttp::field::content_length && res.status != 304))
      continue;
    out.append(f.name_string()).append(": ");
    append_value(out, f.value());
    out.append("\r\n");
  }
  if (res.headers.find(bhttp::field::date) == res.headers.end()) out.append("Date: ").append(date_now()).append("\r\n");
  if (!status_without_body(res.status)) {
    out.append("Content-Length: ");
    append_number(out, body_size);
    out.append("\r\n");
  }
  if (!form.keep_alive && form.version != 10) out.append("Connection: close\r\n");
  if (form.keep_alive && form.version == 10) out.append("Connection: keep-alive\r\n");
  out.append("\r\n");
}

// The body that goes out after the head, empty for HEAD and the statuses that have none.
std::string_view body_to_send(const server_response& res, const answer_form& form) {
  return form.head_only || status_without_body(res.status) ? std::string_view() : res.body_text();
}

std::string_view compose_text(std::string& scratch, const server_response& res, const answer_form& form) {
  write_head_text(scratch, res, form, res.body_text().size());
  return body_to_send(res, form);
}

// Writes what the socket takes now without waiting; nullopt when the connection failed.
std::optional<std::size_t> write_now(tcp::socket& socket, std::string_view head, std::string_view body) {
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  beast::error_code ec;
  const std::size_t n = socket.write_some(buffers, ec);
  if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return std::nullopt;
  return n;
}

// Whether the body goes out from the memory file that holds the same bytes.
bool sends_from_memory_file(const server_response& res, std::string_view body) {
  return res.shared_file && !body.empty() && res.shared_file->size() == body.size();
}

// Writes the head, held back to leave with the start of the body, then hands the kernel what
// the socket takes of the file now, without waiting; nullopt when the connection failed.
std::optional<std::size_t> send_now_from_file(tcp::socket& socket, std::string_view head, const memory_file& file) {
  const int fd = socket.native_handle();
  std::size_t sent = 0;
  while (sent < head.size()) {
    const auto n = ::send(fd, head.data() + sent, head.size() - sent, MSG_MORE | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return sent;
    if (n < 0) return std::nullopt;
    sent += static_cast<std::size_t>(n);
  }
  off_t offset = 0;
  while (static_cast<std::size_t>(offset) < file.size()) {
    const auto n = ::sendfile(fd, file.fd(), &offset, file.size() - static_cast<std::size_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return std::nullopt;
  }
  return sent + static_cast<std::size_t>(offset);
}

// Writes head and body from byte `from` on, waiting for the socket as needed; false when the
// client took no byte for `timeout`.
asio::awaitable<bool> write_from(beast::tcp_stream& stream, std::string_view head, std::string_view body,
                                 std::size_t from, std::chrono::milliseconds timeout) {
  const std::array<asio::const_buffer, 2> buffers{asio::buffer(head), asio::buffer(body)};
  beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(buffers);
  rest.consume(from);
  while (beast::buffer_bytes(rest) > 0) {
    stream.expires_after(timeout);
    auto [ec, n] = co_await stream.async_write_some(rest, asio::as_tuple(asio::use_awaitable));
    if (ec) co_return false;
    rest.consume(n);
  }
  co_return true;
}

asio::awaitable<bool> write_text(beast::tcp_stream& stream, std::string& scratch, const server_response& res,
                                 const answer_form& form, std::chrono::milliseconds timeout) {
  const auto body = compose_text(scratch, res, form);
  co_return co_await write_from(stream, scratch, body, 0, timeout);
}

class file_descriptor {
 public:
  explicit file_descriptor(int fd) : fd_(fd) {}
  ~file_descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  file_descriptor(const file_descriptor&) = delete;
  file_descriptor& operator=(const file_descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads a small file whole; false when it could not be read in full.
bool read_whole(int fd, std::uint64_t size, std::string& into) {
  into.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const auto n = ::pread(fd, into.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Hands the file from byte `from` on to the kernel, waiting for the socket whenever its buffer
// is full; false when the client took no byte for `timeout`.
asio::awaitable<bool> send_file(tcp::socket& socket, int fd, std::uint64_t size, std::chrono::milliseconds timeout,
                                std::uint64_t from = 0) {
  boost::system::error_code ec;
  socket.native_non_blocking(true, ec);
  if (ec) co_return false;
  asio::steady_timer deadline(socket.get_executor());
  deadline.expires_after(timeout);
  auto offset = static_cast<off_t>(from);
  bool progressed = false;  // since the deadline was set
  while (static_cast<std::uint64_t>(offset) < size) {
    const auto left = std::min<std::uint64_t>(size - static_cast<std::uint64_t>(offset), sendfile_chunk);
    const auto n = ::sendfile(socket.native_handle(), fd, &offset, left);
    if (n > 0) {
      progressed = true;
      continue;
    }
    if (n == 0) co_return false;  // the file shrank under us
    if (errno == EINTR) continue;
    if (errno != EAGAIN) co_return false;
    if (progressed) deadline.expires_after(timeout);
    progressed = false;
    auto [order, wait_ec, timer_ec] =
        co_await asio::experimental::make_parallel_group(socket.async_wait(tcp::socket::wait_write, asio::deferred),
                                                         deadline.async_wait(asio::deferred))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    if (order[0] == 1 || wait_ec) co_return false;
  }
  co_return true;
}

// An unnamed file in directory, open for reading and writing; -1 when none can be made.
int unnamed_file(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  spool_file named;
  std::string error;
  const int named_fd = named.create(directory, error);
  if (named_fd < 0) return -1;
  ::close(named_fd);
  const int reopened = ::open(named.path().c_str(), O_RDWR | O_CLOEXEC);
  return reopened;  // the name goes with `named`
}

// The bytes in a new unnamed file in directory, read from its start; -1 when it cannot be
// written whole (the disk is full, say).
int spill(std::string_view bytes, const std::filesystem::path& directory) {
  const int fd = unnamed_file(directory);
  if (fd < 0) return -1;
  for (std::size_t done = 0; done < bytes.size();) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  return fd;
}

// Writes the rest of an answer held in memory, of which `written` bytes (head first) are out.
// More than options.unsent_in_memory of a body of the answer's own goes to a spool file first
// and leaves memory; a shorter rest keeps only itself there.
asio::awaitable<bool> write_rest(beast::tcp_stream& stream, const std::string& head,
                                 server_response& res, std::string_view body, std::size_t written,
                                 const server_options& options) {
  const auto timeout = options.write_timeout;
  const bool own_body = !res.shared_body && res.body.capacity() > options.unsent_in_memory;
  if (!own_body) co_return co_await write_from(stream, head, body, written, timeout);
  const std::size_t head_written = std::min(written, head.size());
  const std::string_view unsent = body.substr(std::min(written - head_written, body.size()));
  if (unsent.size() <= options.unsent_in_memory) {
    std::string rest(unsent);
    std::string().swap(res.body);
    co_return co_await write_from(stream, head, rest, head_written, timeout);
  }
  const file_descriptor file(spill(unsent, options.spool_directory));
  if (file.get() < 0) co_return co_await write_from(stream, head, body, written, timeout);
  const auto size = unsent.size();
  std::string().swap(res.body);
  if (head_written < head.size() && !co_await write_from(stream, head, {}, head_written, timeout))
    co_return false;
  co_return co_await send_file(stream.socket(), file.get(), size, timeout);
}

}  // namespace

answer_start start_answer(beast::tcp_stream& stream, std::string& scratch, server_response& res,
                          const answer_form& form, const server_options& options) {
  if (res.status < 100 || res.status > 999) res = options.error_response(500);
  if (res.file) return {};
  const auto body = compose_text(scratch, res, form);
  const auto written = sends_from_memory_file(res, body) ? send_now_from_file(stream.socket(), scratch, *res.shared_file)
                                                         : write_now(stream.socket(), scratch, body);
  if (!written) return {true, false, 0};
  return {false, *written == scratch.size() + body.size(), *written};
}

asio::awaitable<bool> finish_answer(beast::tcp_stream& stream, std::string& scratch,
                                    server_response& res, answer_form form, answer_start started,
                                    const server_options& options) {
  if (started.failed) co_return false;
  if (started.done) co_return true;
  const auto timeout = options.write_timeout;
  // The head start_answer composed is still in scratch.
  if (!res.file) {
    const auto body = body_to_send(res, form);
    if (!sends_from_memory_file(res, body))
      co_return co_await write_rest(stream, scratch, res, body, started.written, options);
    const std::size_t head_left = scratch.size() - std::min(started.written, scratch.size());
    if (head_left > 0 && !co_await write_from(stream, scratch, {}, started.written, timeout)) co_return false;
    co_return co_await send_file(stream.socket(), res.shared_file->fd(), res.shared_file->size(), timeout,
                                 started.written + head_left - scratch.size());
  }

  const file_descriptor file(::open(res.file->c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    // The file went away since the handler looked at it.
    res = options.error_response(404);
    co_return co_await write_text(stream, scratch, res, form, timeout);
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (form.head_only || status_without_body(res.status)) {
    write_head_text(scratch, res, form, size);
    co_return co_await write_from(stream, scratch, {}, 0, timeout);
  }
  if (size <= inline_file_limit) {
    res.shared_body.reset();
    if (!read_whole(file.get(), size, res.body)) res = options.error_response(500);
    co_return co_await write_text(stream, scratch, res, form, timeout);
  }
  // Corked, the head leaves in the same segment as the start of the file.
  const int fd = stream.socket().native_handle();
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
  write_head_text(scratch, res, form, size);
  const bool sent = co_await write_from(stream, scratch, {}, 0, timeout) &&
                    co_await send_file(stream.socket(), file.get(), size, timeout);
  int off = 0;
  ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &off, sizeof off);
  co_return sent;
}

}  // namespace platform::http::detail
