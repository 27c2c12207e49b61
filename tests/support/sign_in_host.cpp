/*
 * Picks one loopback address for the whole process by drawing random ones until the provider's
 * port can be bound there, and builds the issuer and callback URLs from a host. The first call of
 * sign_in_host does the search and later calls return the stored result.
 */
#include "tests/support/sign_in_host.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <random>
#include <stdexcept>

namespace test_support {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int tries = 50;

// Whether a listener could bind address:port now, with the address reuse that the providers
// themselves ask for (so a closed connection still in TIME_WAIT does not count).
bool can_bind(const asio::ip::address_v4& address, unsigned short port) {
  // Each step runs only if the one before succeeded, so ec holds the first failure. The probe
  // closes on return, which leaves the port free for the provider.
  asio::io_context io;
  tcp::acceptor probe(io);
  boost::system::error_code ec;
  probe.open(tcp::v4(), ec);
  if (!ec) probe.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) probe.bind({address, port}, ec);
  return !ec;
}

std::string choose_host() {
  std::mt19937 random(std::random_device{}());
  // The last octet skips 0 and 255.
  std::uniform_int_distribution<unsigned> octet(0, 255), last(1, 254);
  for (int attempt = 0; attempt < tries; ++attempt) {
    const asio::ip::address_v4 address({127, static_cast<unsigned char>(octet(random)),
                                        static_cast<unsigned char>(octet(random)),
                                        static_cast<unsigned char>(last(random))});
    if (address != asio::ip::address_v4::loopback() && can_bind(address, sign_in_port))
      return address.to_string();
  }
  throw std::runtime_error("no loopback address with port " + std::to_string(sign_in_port) +
                           " free after " + std::to_string(tries) + " tries");
}

}  // namespace

const std::string& sign_in_host() {
  // The static is initialised once even with several threads calling; if the search throws, the
  // next call searches again.
  static const std::string host = choose_host();
  return host;
}

std::string issuer_url(std::string_view host) {
  return "http://" + std::string(host) + ":" + std::to_string(sign_in_port) + "/dex";
}

std::string callback_url(std::string_view host) {
  return "http://" + std::string(host) + ":8080/oidc-callback";
}

}  // namespace test_support
