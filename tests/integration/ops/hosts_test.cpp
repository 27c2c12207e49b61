// The real executable answers only for its own names, against DNS rebinding: the host of its
// portal-url setting, the allowed_hosts of conf/app.conf, loopback names and addresses; any
// other Host gets 421, pages, operations paths and uploads alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/integration/ops/portal_process.hpp"
#include "tests/support/http_exchange.hpp"
#include "tests/support/http_message.hpp"
#include "tests/support/scripted_catalog.hpp"

namespace {

namespace fs = std::filesystem;

// The rows go out as raw text over the socket, so a request can carry a Host that an ordinary HTTP
// client would not write, or none at all. The conf asks for port 0, so the system picks a free
// port and portal.port() tells which.
TEST(Hosts, OnlyThePortalsOwnNamesAreAnswered) {
  const ops_test::portal_workdir workdir("hosts",
                                         "address = 127.0.0.1\nport = 0\nthreads = 2\n"
                                         "allowed_hosts = portal.internal, other.example\n");
  test_support::scripted_catalog catalog;
  {
    // Mixed case on purpose: the first two rows must match this host in lower case, and in upper
    // case with a trailing dot and a port.
    ops_test::portal_process portal(workdir.path(), catalog.port(),
                                    {"ZUSCOUT__PORTAL-URL=https://Portal.Example.org/"});
    struct row {
      const char* host;  // nullptr: no Host field (HTTP/1.0)
      const char* request;
      unsigned status;
    };
    const char* page = "GET /login HTTP/1.1";
    // The refused names contain allowed ones as a prefix, a leading label or the part before an @,
    // so a check by prefix or substring would fail here. The ports in the rows are not the
    // listening one and must not matter.
    const row rows[] = {
        {"portal.example.org", page, 200},
        {"PORTAL.example.org.:443", page, 200},
        {"portal.internal:8080", page, 200},
        {"other.example", page, 200},
        {"127.0.0.1:8080", page, 200},
        {"localhost", page, 200},
        {"app.localhost:3000", page, 200},
        {"[::1]:8080", page, 200},
        {"192.0.2.7", page, 200},
        {nullptr, "GET /login HTTP/1.0", 200},
        {"rebound.example", page, 421},
        {"portal.example.org.rebound.example", page, 421},
        {"localhost.rebound.example", page, 421},
        {"rebound.example:8080", page, 421},
        {"portal.example.org@rebound.example", page, 421},
        {"rebound.example", "GET /healthz HTTP/1.1", 421},
        {"rebound.example", "GET /static/css/site.css HTTP/1.1", 421},
        {"rebound.example",
         "POST /workflow/save HTTP/1.1\r\nContent-Length: 3\r\n"
         "Content-Type: application/x-www-form-urlencoded",
         421},
    };
    for (const auto& r : rows) {
      SCOPED_TRACE(r.host ? r.host : "no Host");
      // A row's request may hold header lines of its own, so Host is appended after them and the
      // blank line comes last. The POST row announces 3 body bytes that are never sent: its 421
      // has to come from the headers alone.
      std::string request = std::string(r.request) + "\r\nConnection: close\r\n";
      if (r.host) request += std::string("Host: ") + r.host + "\r\n";
      const auto answer = test_support::raw_exchange(portal.port(), request + "\r\n");
      // Comparing the whole list also fails on a missing or a second response.
      EXPECT_EQ(test_support::statuses(answer), std::vector<unsigned>{r.status})
          << answer.substr(0, 300);
      if (r.status == 421) {
        EXPECT_NE(answer.find("does not answer for the address"), std::string::npos)
            << answer.substr(0, 300);
      }
    }
  }
}

}  // namespace
