/*
 * Runs a tiny HTTP server on its own thread, handling one connection after another. For each it
 * reads the request head, records it, and sends back whatever reply was last scripted, already
 * encoded as bytes. The test thread and the server thread share the reply and the recorded heads
 * under one mutex, and an atomic flag ends the loop.
 */
#include "tests/integration/bad_input/scripted_catalog.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace bad_input_test {
namespace {

// Tested before each read, so the collected bytes can pass it by up to one 64 KiB buffer.
constexpr std::size_t head_cap = 8 * 1024 * 1024;

// The request head from a connection, up to and including the blank line; empty on a
// time-out, a close or a head larger than head_cap.
std::string ReadHead(int fd) {
  std::string in;
  char buffer[64 * 1024];
  while (in.find("\r\n\r\n") == std::string::npos && in.size() < head_cap) {
    pollfd p{fd, POLLIN, 0};
    // The five seconds apply to each wait, not to the whole head.
    if (::poll(&p, 1, 5'000) != 1) return {};
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return {};
    in.append(buffer, static_cast<std::size_t>(n));
  }
  auto end = in.find("\r\n\r\n");
  // Bytes after the blank line are dropped, so a request body never shows up in the record.
  return end == std::string::npos ? std::string() : in.substr(0, end + 4);
}

// Gives up silently when the peer stops reading. MSG_NOSIGNAL matters because a closed peer would
// otherwise raise SIGPIPE and end the whole test process.
void SendAll(int fd, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 5'000) != 1) return;
    auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The length is computed from the body: status 200 with body "{}" yields "Content-Length: 2". An
// empty content type leaves that header out.
std::string Encode(const CatalogAnswer& a) {
  std::string out = "HTTP/1.1 " + std::to_string(a.status) + " Scripted\r\n";
  if (!a.content_type.empty()) out += "Content-Type: " + a.content_type + "\r\n";
  out += "Content-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + a.body;
}

}  // namespace

struct ScriptedCatalog::impl {
  int listener = -1;
  unsigned short port = 0;
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  // Null until the first Answer(). Serve() copies the pointer and sends outside the lock, so a
  // reply can be replaced while the old one is still going out.
  std::shared_ptr<const std::string> answer;
  std::vector<std::string> requests;
  std::thread thread;

  void Serve() {
    while (!stopping) {
      pollfd p{listener, POLLIN, 0};
      // The wait is short so that `stopping` is noticed within about 100 ms when nobody connects.
      if (::poll(&p, 1, 100) != 1) continue;
      int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string head = ReadHead(fd);
      std::shared_ptr<const std::string> reply;
      {
        // Recording and choosing the reply share one lock, so a request recorded after Answer()
        // has cleared the list also gets the new reply.
        std::lock_guard lock(mutex);
        if (!head.empty()) requests.push_back(std::move(head));
        reply = answer;
      }
      if (reply) SendAll(fd, *reply);
      ::shutdown(fd, SHUT_WR);
      ::close(fd);
    }
  }
};

ScriptedCatalog::ScriptedCatalog() : impl_(std::make_unique<impl>()) {
  impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  // The port in `addr` is zero, so the system picks a free one, and getsockname then writes it
  // back.
  if (impl_->listener < 0 || ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&addr), size) != 0 ||
      ::listen(impl_->listener, 64) != 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    if (impl_->listener >= 0) ::close(impl_->listener);
    throw std::runtime_error("the scripted catalog cannot listen");
  }
  impl_->port = ntohs(addr.sin_port);
  // Started last, once the listener is ready. The raw pointer stays valid because the destructor
  // joins the thread before impl_ goes away.
  impl_->thread = std::thread([self = impl_.get()] { self->Serve(); });
}

ScriptedCatalog::~ScriptedCatalog() {
  // Flag, join, then close: the thread uses the listener until it has finished.
  impl_->stopping = true;
  impl_->thread.join();
  ::close(impl_->listener);
}

unsigned short ScriptedCatalog::port() const { return impl_->port; }

void ScriptedCatalog::Answer(CatalogAnswer answer) {
  auto encoded = std::make_shared<const std::string>(Encode(answer));
  std::lock_guard lock(impl_->mutex);
  impl_->answer = std::move(encoded);
  impl_->requests.clear();
}

std::vector<std::string> ScriptedCatalog::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace bad_input_test
