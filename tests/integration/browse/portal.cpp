/*
 * Sends single GET and POST requests over HTTP to a portal running in the test process, and finds
 * a loopback port for tests that need the catalog to be unreachable. The constructor repoints the
 * shared catalog client, so its effect outlasts the Portal object and reaches other users of that
 * client.
 */
#include "tests/integration/browse/portal.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "tests/support/http_exchange.hpp"

namespace browse_test {

namespace asio = boost::asio;

Portal::Portal(unsigned short catalog_port) { UseCatalogPort(catalog_port); }

platform::http::client_response Portal::Get(const std::string& target) {
  platform::http::client_request r;
  r.method = "GET";
  r.url = portal_.url(target);
  return test_support::exchange(r);
}

platform::http::client_response Portal::Post(const std::string& target, std::string form_body) {
  platform::http::client_request r;
  r.method = "POST";
  r.url = portal_.url(target);
  r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  r.body = std::move(form_body);
  r.has_body = true;
  return test_support::exchange(r);
}

unsigned short ClosedPort() {
  asio::io_context io;
  // Port 0 lets the system choose a free port.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();  // closed again when the acceptor goes
}

}  // namespace browse_test
